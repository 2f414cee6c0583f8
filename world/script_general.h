// Script commands that the unit, structure and team tables share: waiting,
// random numbers, texts, distances, questions about encoded indices, and
// counting and finding objects of the running object's house. Each reads its
// arguments with Script_ArgAt and acts on g_scriptObject / g_scriptUnit.
#pragma once

#include "world/script.h"

uint16_t ScriptGeneral_Delay(ScriptState *state);
uint16_t ScriptGeneral_DelayRandom(ScriptState *state);
uint16_t ScriptGeneral_ShowText(ScriptState *state);
uint16_t ScriptGeneral_ShowModalText(ScriptState *state);
uint16_t ScriptGeneral_RandomRange(ScriptState *state);
uint16_t ScriptGeneral_DistanceTo(ScriptState *state);
uint16_t ScriptGeneral_DistanceToEdge(ScriptState *state);
uint16_t ScriptGeneral_IsBadIndex(ScriptState *state);
uint16_t ScriptGeneral_DecodeIndex(ScriptState *state);
uint16_t ScriptGeneral_GetIndexKind(ScriptState *state);
uint16_t ScriptGeneral_GetUnitOrientation(ScriptState *state);
uint16_t ScriptGeneral_GetLinkedUnitType(ScriptState *state);
uint16_t ScriptGeneral_CountUnitsOfType(ScriptState *state);
uint16_t ScriptGeneral_IsOtherHouse(ScriptState *state);
uint16_t ScriptGeneral_GetSide(ScriptState *state);
uint16_t ScriptGeneral_FindIdleStructure(ScriptState *state);
uint16_t ScriptGeneral_FindSpice(ScriptState *state);
uint16_t ScriptGeneral_PlaySound(ScriptState *state);
uint16_t ScriptGeneral_ReturnZero(ScriptState *state);
