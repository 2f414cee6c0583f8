// Commands of the unit program's table (g_unitCommandTable). Each works on
// g_scriptUnit, reads its arguments with Script_ArgAt and returns the
// script's new return value.
#pragma once

#include "world/script.h"

// Information, orders and movement.
uint16_t ScriptUnit_QueryInfo(ScriptState *state);
uint16_t ScriptUnit_ChangeAction(ScriptState *state);
uint16_t ScriptUnit_ResetAction(ScriptState *state);
uint16_t ScriptUnit_AssignDestination(ScriptState *state);
uint16_t ScriptUnit_AssignTarget(ScriptState *state);
uint16_t ScriptUnit_DirectionTo(ScriptState *state);
uint16_t ScriptUnit_TurnBodyTo(ScriptState *state);
uint16_t ScriptUnit_SetCourseTo(ScriptState *state);
uint16_t ScriptUnit_Halt(ScriptState *state);
uint16_t ScriptUnit_ChangeSpeed(ScriptState *state);
uint16_t ScriptUnit_RandomTileNear(ScriptState *state);
uint16_t ScriptUnit_MoveStraight(ScriptState *state);
// Argument 1 the destination: builds a route when the unit holds none and
// turns toward or starts its next step; 0 on arrival or a refused step.
uint16_t ScriptUnit_RouteStep(ScriptState *state);

// Combat and effects.
uint16_t ScriptUnit_StartTileAnimation(ScriptState *state);
// 1 when a shot (or the sandworm's bite) was made.
uint16_t ScriptUnit_ShootAtTarget(ScriptState *state);
uint16_t ScriptUnit_StartBlinking(ScriptState *state);
uint16_t ScriptUnit_Explode(ScriptState *state);
uint16_t ScriptUnit_FinishDeath(ScriptState *state);
uint16_t ScriptUnit_BlastArea(ScriptState *state);
uint16_t ScriptUnit_SetFrame(ScriptState *state);
uint16_t ScriptUnit_FindBestTarget(ScriptState *state);
uint16_t ScriptUnit_ScoreTarget(ScriptState *state);
uint16_t ScriptUnit_EjectSoldier(ScriptState *state);
uint16_t ScriptUnit_IdleAnimate(ScriptState *state);
uint16_t ScriptUnit_FindPrey(ScriptState *state);
// 1 while turning toward the target.
uint16_t ScriptUnit_AimAtTarget(ScriptState *state);

// Transport, harvesting and structures. A carrier carries a unit exactly
// when its linkedIndex names a unit record in use.
uint16_t ScriptUnit_DeployAsYard(ScriptState *state);
uint16_t ScriptUnit_UnloadCargo(ScriptState *state);
uint16_t ScriptUnit_ClaimFreeStructure(ScriptState *state);
uint16_t ScriptUnit_IsCarrying(ScriptState *state);
uint16_t ScriptUnit_GetLoad(ScriptState *state);
uint16_t ScriptUnit_PickUpCargo(ScriptState *state);
uint16_t ScriptUnit_RequestTransport(ScriptState *state);
uint16_t ScriptUnit_CancelTransport(ScriptState *state);
uint16_t ScriptUnit_FindVacantStructure(ScriptState *state);
uint16_t ScriptUnit_ReportMessage(ScriptState *state);
uint16_t ScriptUnit_UncoverAround(ScriptState *state);
uint16_t ScriptUnit_HarvestSpice(ScriptState *state);
uint16_t ScriptUnit_CheckDropPoint(ScriptState *state);
uint16_t ScriptUnit_GoToFreeStructure(ScriptState *state);
uint16_t ScriptUnit_VerifyPartner(ScriptState *state);
