// Commands of the team program's table (g_teamCommandTable). Each works on
// g_scriptTeam and its members, the units of the team's house that name it.
#pragma once

#include "world/script.h"

uint16_t ScriptTeam_ShowText(ScriptState *state);
uint16_t ScriptTeam_GetMemberCount(ScriptState *state);
uint16_t ScriptTeam_AddClosestUnit(ScriptState *state);
uint16_t ScriptTeam_UpdateCentre(ScriptState *state);
uint16_t ScriptTeam_GatherMembers(ScriptState *state);
uint16_t ScriptTeam_FindBestTarget(ScriptState *state);
uint16_t ScriptTeam_AttackTarget(ScriptState *state);
uint16_t ScriptTeam_ChangeAction(ScriptState *state);
uint16_t ScriptTeam_RestoreAction(ScriptState *state);
uint16_t ScriptTeam_GetMinMembers(ScriptState *state);
uint16_t ScriptTeam_GetTarget(ScriptState *state);
