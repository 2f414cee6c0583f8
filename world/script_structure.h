// The structure program's own commands. Each works on g_scriptStructure and
// reads its arguments with Script_ArgAt (argument 1 on top).
#pragma once

#include "world/script.h"

// Declares the calls a structure's script can make. They share one signature, so each fits a
// ScriptCommand slot: it takes the running script's state and hands back a 16-bit result. The
// structure comes from the global and not from a parameter, so that global must be set before a
// call.
uint16_t ScriptStructure_VerifyPartner(ScriptState *state);
uint16_t ScriptStructure_RequestTransport(ScriptState *state);
uint16_t ScriptStructure_SetState(ScriptState *state);
uint16_t ScriptStructure_DismissUnit(ScriptState *state);
uint16_t ScriptStructure_EjectUnit(ScriptState *state);
uint16_t ScriptStructure_FindTargetUnit(ScriptState *state);
uint16_t ScriptStructure_RotateTurret(ScriptState *state);
uint16_t ScriptStructure_GetDirection(ScriptState *state);
uint16_t ScriptStructure_Fire(ScriptState *state);
uint16_t ScriptStructure_GetState(ScriptState *state);
uint16_t ScriptStructure_PlayVoice(ScriptState *state);
uint16_t ScriptStructure_UncoverAround(ScriptState *state);
uint16_t ScriptStructure_RefineSpice(ScriptState *state);
uint16_t ScriptStructure_ExplodeTiles(ScriptState *state);
uint16_t ScriptStructure_Demolish(ScriptState *state);
