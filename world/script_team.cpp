// The team program's commands and its command table: teams gather their
// members, choose a target and send them into attack.
#include "world/script_team.h"

#include "frame/game.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/script_general.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <algorithm>

// The members of the team, in unit list order.
template <typename Visit>
static void ForEachMember(const Team *t, Visit visit)
{
    // The walk is narrowed to the team's house first, so a unit of another house is not visited
    // even if its teamIndex matches.
    PoolFilter filter = {t->houseId, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // teamIndex is one-based: the members of team 3 hold 4. A unit holding 0 matches no team,
        // not even team 0.
        if (u->teamIndex == t->index + 1) visit(u);
    }
}

// Stays silent for teams of the player's own house; for other houses the text goes through the
// general command, which reads the same arguments from state.
uint16_t ScriptTeam_ShowText(ScriptState *state)
{
    if (g_scriptTeam == nullptr || g_scriptTeam->houseId == g_playerHouseId) return 0;
    return ScriptGeneral_ShowText(state);
}

// A script gets 0 both for an empty team and when no team is bound.
uint16_t ScriptTeam_GetMemberCount(ScriptState *state)
{
    (void)state;
    return g_scriptTeam == nullptr ? 0 : g_scriptTeam->memberCount;
}

uint16_t ScriptTeam_GetMinMembers(ScriptState *state)
{
    (void)state;
    return g_scriptTeam == nullptr ? 0 : g_scriptTeam->minMembers;
}

// Hands out the stored target as it is, without checking that it is still alive; 0 means none has
// been chosen.
uint16_t ScriptTeam_GetTarget(ScriptState *state)
{
    (void)state;
    return g_scriptTeam == nullptr ? 0 : g_scriptTeam->target;
}

// Running choice of one unit by distance. The first offer is taken whatever its distance, because
// unit is still null.
struct Closest {
    Unit *unit = nullptr;
    uint16_t distance = 0;

    void Offer(Unit *u, uint16_t d)
    {
        // With non-zero distances a tie keeps the earlier unit: offers of 900, 700 and 700 end
        // with the second one.
        if (unit != nullptr && d >= distance && distance != 0) return;
        unit = u;
        distance = d;
    }
};

// Picks one recruit in a single walk over the house's units, keeping two candidates: one without a
// team and one from a team that is short of members. Returns 0 when the team is full or nobody
// fits, otherwise the result of joining.
uint16_t ScriptTeam_AddClosestUnit(ScriptState *state)
{
    (void)state;
    Team *t = g_scriptTeam;
    if (t == nullptr || t->memberCount >= t->maxMembers) return 0;
    Closest free, fallback;
    PoolFilter filter = {t->houseId, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // Only units flagged byScenario can be recruited, and saboteurs are left out even then.
        if (!u->o.flags.byScenario || u->o.type == UNIT_SABOTEUR) continue;
        if (g_unitTypeInfo[u->o.type].movementType != t->movementType) continue;
        uint16_t d = Tile_Distance(u->o.position, t->position);
        // A unit of another team counts only while that team is at or below its own minimum. With
        // minMembers 3, a team of 3 can lose a unit, but a team of 4 keeps its units.
        Team *other = Unit_TeamOf(u);
        if (other == nullptr) {
            free.Offer(u, d);
        } else if (other->memberCount <= other->minMembers) {
            fallback.Offer(u, d);
        }
    }
    // A unit without a team wins even when the fallback stands nearer.
    Unit *chosen = free.unit != nullptr ? free.unit : fallback.unit;
    if (chosen == nullptr) return 0;
    // The fallback still belongs to a team, so it has to leave that one before it joins this one.
    Unit_LeaveTeam(chosen);
    return static_cast<uint16_t>(Unit_JoinTeam(chosen, t));
}

// Moves the team's position to the average of its members and returns their mean distance from it,
// which tells the script how scattered they are.
uint16_t ScriptTeam_UpdateCentre(ScriptState *state)
{
    (void)state;
    Team *t = g_scriptTeam;
    if (t == nullptr) return 0;
    uint32_t n = 0, sumX = 0, sumY = 0;
    ForEachMember(t, [&](Unit *u) {
        n++;
        // The high byte of a coordinate is the tile, so the average is taken over whole tiles and
        // the place within a tile is dropped.
        sumX += u->o.position.x >> 8;
        sumY += u->o.position.y >> 8;
    });
    // Without members there is nothing to divide by; the old position stays.
    if (n == 0) return 0;
    // The division comes before the shift, so the low byte is zero: members on columns 10, 11 and
    // 13 sum to 34, which gives 11 and is stored as 0x0B00.
    t->position = WorldPos{static_cast<uint16_t>(sumX / n << 8), static_cast<uint16_t>(sumY / n << 8)};
    // Measured from the centre stored just above, so this must come after it. A flankTile of 0 is
    // left at 0.
    if (t->target != 0 && t->flankTile != 0 &&
        Tile_PackedDistance(Tile_PackedFromPos(t->position), Index_PackedTile(t->target)) < 11) {
        t->flankTile = 2;
    }
    uint32_t sum = 0;
    // A second walk is needed because the distances refer to the finished centre.
    ForEachMember(t, [&](Unit *u) { sum += Tile_DistanceRounded(u->o.position, t->position); });
    return static_cast<uint16_t>(sum / n);
}

// Argument 1 is the allowed distance from the centre. Members inside it go on guard, the others
// are sent back, and the result is how many were sent, so 0 means the team is together.
uint16_t ScriptTeam_GatherMembers(ScriptState *state)
{
    Team *t = g_scriptTeam;
    if (t == nullptr) return 0;
    uint16_t distance = Script_ArgAt(state, 1);
    uint16_t sent = 0;
    ForEachMember(t, [&](Unit *u) {
        uint32_t d = Tile_DistanceRounded(u->o.position, t->position);
        uint32_t limit = distance;
        if (u->moveTarget != 0) {
            WorldPos goal = Index_Position(u->moveTarget);
            // A member nearer to its goal than the centre is heads away from
            // the centre, and is given more room.
            if (Tile_DistanceRounded(t->position, goal) > Tile_DistanceRounded(u->o.position, goal)) limit += 2;
        }
        if (d <= limit) {
            Unit_ChangeAction(u, ACTION_GUARD);
            return;
        }
        Unit_ChangeAction(u, ACTION_MOVE);
        // The scatter around the centre grows with the argument: 5 gives 80. The product is cut to
        // 16 bits, so 4096 would wrap to 0.
        WorldPos to = Tile_ScatterRandom(t->position, static_cast<uint16_t>(distance * 16), true);
        Unit_SetMoveTarget(u, Index_Make(Tile_PackedFromPos(to), INDEX_TILE));
        sent++;
    });
    return sent;
}

// Asks the members in list order and takes the first target reported; it does not compare the
// answers of several members. When nobody reports one, it returns 0 and the team's stored target
// is left as it was.
uint16_t ScriptTeam_FindBestTarget(ScriptState *state)
{
    (void)state;
    Team *t = g_scriptTeam;
    if (t == nullptr) return 0;
    uint16_t mode = t->action == TEAM_ACTION_KAMIKAZE ? 4 : 0;
    EncodedIndex found = 0;
    Unit *finder = nullptr;
    ForEachMember(t, [&](Unit *u) {
        // The walk cannot be broken off, so later members are skipped here. This also keeps finder
        // on the unit that reported the target.
        if (found != 0) return;
        found = Unit_FindBestTarget(u, mode);
        finder = u;
    });
    if (found == 0) return 0;
    // Finding the same target again leaves flankTile alone, including the value
    // ScriptTeam_UpdateCentre may have put there.
    if (found != t->target) {
        t->target = found;
        t->flankTile = Tile_PickFlankTile(Tile_PackedFromPos(finder->o.position), Index_PackedTile(found));
    }
    return found;
}

// Gives each member that needs orders a firing spot around the target and the target itself. The
// result is 0 in every case, so the script learns nothing from it.
uint16_t ScriptTeam_AttackTarget(ScriptState *state)
{
    (void)state;
    Team *t = g_scriptTeam;
    if (t == nullptr || t->target == 0) return 0;
    WorldPos tp = Index_Position(t->target);
    ForEachMember(t, [&](Unit *u) {
        // Range counts tiles and distances count 256 to a tile: range 4 becomes 1024. The cap
        // keeps a large range from wrapping in 16 bits.
        uint16_t r = static_cast<uint16_t>(std::min<uint32_t>(g_unitTypeInfo[u->o.type].range * 256u, 0xFFFF));
        // A member already attacking this target and still under way keeps its goal, so repeated
        // calls do not redirect it. One attacking something else passes both branches and gets new
        // orders without a change of action.
        if (u->action == ACTION_ATTACK && u->attackTarget == t->target) {
            if (u->moveTarget != 0 || Tile_Distance(u->o.position, tp) >= r) return;
        } else if (u->action != ACTION_ATTACK) {
            Unit_ChangeAction(u, ACTION_ATTACK);
        }
        // Keeps the quarter in which the member stands as seen from the target, then adds up to
        // 127, half a circle. A bearing of 0x9A becomes 0x80 plus the random part, so 0x80 to
        // 0xFF; from 0xC0 the sum wraps past 0 in the byte.
        uint8_t o = static_cast<uint8_t>((Tile_Bearing(tp, u->o.position) & 0xC0) + Random_LcgRange(0, 127));
        PackedTile goal = Tile_PackedFromPos(Tile_StepByBearing(tp, o, r));
        // An occupied spot is given up for the target's own tile.
        if (Object_AtTile(goal) != nullptr) goal = Tile_PackedFromPos(tp);
        Unit_SetMoveTarget(u, Index_Make(goal, INDEX_TILE));
        Unit_SetAttackTarget(u, t->target);
    });
    return 0;
}

// The script is bound afresh and starts at the action's entry; the code
// that called the command is left.
static void SwitchAction(Team *t, uint16_t action)
{
    // Asking for the current action does nothing; otherwise a script that repeats the request
    // would start over each time.
    if (t == nullptr || action == t->action) return;
    t->action = action;
    Script_InitEngine(&t->script, g_teamScript);
    Script_StartEntry(&t->script, action);
}

// Argument 1 serves both as the new action and as the number of the script entry to start.
uint16_t ScriptTeam_ChangeAction(ScriptState *state)
{
    SwitchAction(g_scriptTeam, Script_ArgAt(state, 1));
    return 0;
}

uint16_t ScriptTeam_RestoreAction(ScriptState *state)
{
    (void)state;
    // The check is needed here because initialAction is read before SwitchAction can test for
    // null.
    if (g_scriptTeam != nullptr) SwitchAction(g_scriptTeam, g_scriptTeam->initialAction);
    return 0;
}

// Slots by number: the compiled scripts call them so. An empty slot holds
// nullptr, with the command that belongs there named beside it.
const ScriptCommand g_teamCommandTable[SCRIPT_COMMAND_SLOTS] = {
    /*  0 */ ScriptGeneral_Delay,
    /*  1 */ ScriptTeam_ShowText,
    /*  2 */ ScriptTeam_GetMemberCount,
    /*  3 */ ScriptTeam_AddClosestUnit,
    /*  4 */ ScriptTeam_UpdateCentre,
    /*  5 */ ScriptTeam_GatherMembers,
    /*  6 */ ScriptTeam_FindBestTarget,
    /*  7 */ ScriptTeam_AttackTarget,
    /*  8 */ ScriptTeam_ChangeAction,
    /*  9 */ ScriptTeam_RestoreAction,
    /* 10 */ ScriptGeneral_DelayRandom,
    /* 11 */ ScriptGeneral_ShowModalText,
    /* 12 */ ScriptTeam_GetMinMembers,
    /* 13 */ ScriptTeam_GetTarget,
    /* 14 */ ScriptGeneral_ReturnZero,
    /* 15 */ nullptr,
    /* 16 */ nullptr,
    /* 17 */ nullptr,
    /* 18 */ nullptr,
    /* 19 */ nullptr,
    /* 20 */ nullptr,
    /* 21 */ nullptr,
    /* 22 */ nullptr,
    /* 23 */ nullptr,
    /* 24 */ nullptr,
    /* 25 */ nullptr,
    /* 26 */ nullptr,
    /* 27 */ nullptr,
    /* 28 */ nullptr,
    /* 29 */ nullptr,
    /* 30 */ nullptr,
    /* 31 */ nullptr,
    /* 32 */ nullptr,
    /* 33 */ nullptr,
    /* 34 */ nullptr,
    /* 35 */ nullptr,
    /* 36 */ nullptr,
    /* 37 */ nullptr,
    /* 38 */ nullptr,
    /* 39 */ nullptr,
    /* 40 */ nullptr,
    /* 41 */ nullptr,
    /* 42 */ nullptr,
    /* 43 */ nullptr,
    /* 44 */ nullptr,
    /* 45 */ nullptr,
    /* 46 */ nullptr,
    /* 47 */ nullptr,
    /* 48 */ nullptr,
    /* 49 */ nullptr,
    /* 50 */ nullptr,
    /* 51 */ nullptr,
    /* 52 */ nullptr,
    /* 53 */ nullptr,
    /* 54 */ nullptr,
    /* 55 */ nullptr,
    /* 56 */ nullptr,
    /* 57 */ nullptr,
    /* 58 */ nullptr,
    /* 59 */ nullptr,
    /* 60 */ nullptr,
    /* 61 */ nullptr,
    /* 62 */ nullptr,
    /* 63 */ nullptr,
};
