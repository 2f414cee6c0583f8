// Unit commands that tell a script about its unit and give the unit orders,
// targets, courses, speeds and its route steps.
#include "world/script_unit.h"

#include "frame/game.h"
#include "world/index.h"
#include "world/route.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

static const UnitTypeInfo &TypeOf(const Unit *unit)
{
    return g_unitTypeInfo[unit->o.type];
}

static bool HasTurret(const Unit *unit)
{
    // Bit 0x20 of the type flags marks the types whose second orientation turns apart from the
    // body.
    return TypeOf(unit).o.typeFlags & 0x20;
}

// Sign-extends to a full script word: -64 becomes 0xFFC0, not 0x00C0.
static uint16_t SignedByte(int8_t value)
{
    return static_cast<uint16_t>(static_cast<int16_t>(value));
}

// Of the two signed bytes, without wrap-around.
static uint16_t TurnLeft(const Orientation &o)
{
    // A target of 127 and a current direction of -128 give 255, though the two are one step apart
    // on the circle.
    return static_cast<uint16_t>(std::abs(o.targetDirection - o.currentDirection));
}

static bool IsMoving(const Unit *unit)
{
    // A step goal of zero in both coordinates stands for no step under way.
    return unit->stepGoal != WorldPos{0, 0};
}

// An action from the script: a value past the table is no order, rather
// than its low byte.
static void ChangeActionChecked(Unit *unit, uint16_t action)
{
    if (action < ACTION_MAX) Unit_ChangeAction(unit, static_cast<uint8_t>(action));
}

uint16_t ScriptUnit_QueryInfo(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    const UnitTypeInfo &info = TypeOf(u);
    // Queries 16 and 17 read the turret where there is one and the body otherwise, so a script can
    // ask any unit where it aims.
    const Orientation &aim = u->orientation[HasTurret(u) ? 1 : 0];
    switch (Script_ArgAt(state, 1)) {
    case 0:
        // A full hit points value of 0 from the rules file counts as full health.
        if (info.o.hitpoints == 0) return 256;
        // Health is a fraction of 256: 50 points out of 200 give 64.
        return static_cast<uint16_t>(u->o.hitpoints * 256u / info.o.hitpoints);
    case 1: return Index_IsAlive(u->moveTarget) ? u->moveTarget : 0;
    case 2: return static_cast<uint16_t>(info.range * 256u);
    case 3: return u->o.index;
    case 4: return SignedByte(u->orientation[0].currentDirection);
    case 5: return u->attackTarget;
    case 6:
        // This query can change the unit: a missing home is chosen now, and a harvester chooses
        // again on each call.
        if (u->home == 0 || u->o.type == UNIT_HARVESTER) Unit_ChooseHome(u);
        return u->home;
    case 7: return u->o.type;
    case 8: return Index_Make(u->o.index, INDEX_UNIT);
    case 9: return u->speedPercent;
    case 10: return TurnLeft(u->orientation[0]);
    case 11: return IsMoving(u) ? 1 : 0;
    case 12: return u->fireDelay == 0 ? 1 : 0;
    case 13: return (info.unitFlags >> 1) & 1;
    case 14: return Unit_CurrentHouse(u);
    case 15: return u->o.flags.byScenario;
    case 16: return SignedByte(aim.currentDirection);
    case 17: return TurnLeft(aim);
    // The range test comes first because the house number is used as a shift count into the mask
    // of houses.
    case 19: return g_playerHouseId < 8 && (u->o.seenByHouses >> g_playerHouseId) & 1 ? 1 : 0;
    default: return 0;
    }
}

uint16_t ScriptUnit_ChangeAction(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    uint16_t action = Script_ArgAt(state, 1);
    // The player's queued order outlasts the script's wish to harvest.
    if (u->o.houseId == g_playerHouseId && action == ACTION_HARVEST && u->nextAction != 0xFF) return 0;
    ChangeActionChecked(u, action);
    return 0;
}

uint16_t ScriptUnit_ResetAction(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    ChangeActionChecked(u, TypeOf(u).o.actions[3]);
    return 0;
}

uint16_t ScriptUnit_AssignDestination(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    EncodedIndex destination = Script_ArgAt(state, 1);
    // A zero or dead destination cancels the move target but leaves the stored route alone.
    if (destination == 0 || !Index_IsAlive(destination)) {
        u->moveTarget = 0;
        return 0;
    }
    if (u->o.type != UNIT_HARVESTER) {
        Unit_SetMoveTarget(u, destination);
        return 0;
    }
    if (Structure *s = Index_ToStructure(destination)) {
        // A refinery that already has a partner keeps it.
        if (s->o.script.variables[4] == 0) Unit_SetMoveTarget(u, destination);
        return 0;
    }
    // Writing the target directly skips Unit_SetMoveTarget, so the old route is ended by hand;
    // ScriptUnit_RouteStep builds a new one when it finds the end mark first.
    u->moveTarget = destination;
    u->route[0] = ROUTE_END;
    return 0;
}

uint16_t ScriptUnit_AssignTarget(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    EncodedIndex target = Script_ArgAt(state, 1);
    if (target == 0 || !Index_IsAlive(target)) {
        u->attackTarget = 0;
        return 0;
    }
    uint8_t o = Tile_Bearing(u->o.position, Index_Position(target));
    u->attackTarget = target;
    // A turret can aim while the body keeps its course. Without one the unit also makes the target
    // its destination and turns both orientations.
    if (HasTurret(u)) {
        Unit_TurnTo(u, o, false, 1);
    } else {
        u->moveTarget = target;
        Unit_TurnTo(u, o, false, 0);
        Unit_TurnTo(u, o, false, 1);
    }
    return u->attackTarget;
}

uint16_t ScriptUnit_DirectionTo(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    EncodedIndex target = Script_ArgAt(state, 1);
    // For a dead target the answer is the present direction, so a script that passes it on to
    // ScriptUnit_TurnBodyTo asks for no turn.
    if (!Index_IsAlive(target)) return SignedByte(u->orientation[0].currentDirection);
    return SignedByte(static_cast<int8_t>(Tile_Bearing(u->o.position, Index_Position(target))));
}

uint16_t ScriptUnit_TurnBodyTo(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // Only the low byte counts, so a sign-extended result of ScriptUnit_DirectionTo comes back
    // intact: 0xFFC0 is direction 0xC0.
    Unit_TurnTo(u, static_cast<uint8_t>(Script_ArgAt(state, 1)), false, 0);
    return SignedByte(u->orientation[0].currentDirection);
}

uint16_t ScriptUnit_SetCourseTo(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    EncodedIndex target = Script_ArgAt(state, 1);
    if (!Index_IsAlive(target)) return 0;
    // A step already under way keeps its goal unless the type has flag 0x1000. The turn below
    // therefore follows the step goal, which need not be the argument.
    if (!IsMoving(u) || (TypeOf(u).unitFlags & 0x1000)) u->stepGoal = Index_Position(target);
    Unit_TurnTo(u, Tile_Bearing(u->o.position, u->stepGoal), false, 0);
    return 0;
}

uint16_t ScriptUnit_Halt(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Unit_SetSpeedPercent(u, 0);
    Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
    return 0;
}

uint16_t ScriptUnit_ChangeSpeed(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    uint16_t percent = std::min<uint16_t>(Script_ArgAt(state, 1), 255);
    // Units not placed by the scenario get three quarters of the request, rounded down: 100
    // becomes 75 and the capped 255 becomes 191. The cap has to come before this.
    if (!u->o.flags.byScenario) percent = static_cast<uint16_t>((percent * 3) >> 2);
    Unit_SetSpeedPercent(u, percent);
    return u->speed;
}

uint16_t ScriptUnit_RandomTileNear(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // Only the kind of the argument counts: the tile is drawn round the unit.
    if (Index_Kind(Script_ArgAt(state, 1)) != INDEX_TILE) return 0;
    WorldPos pos = Tile_ScatterRandom(u->o.position, 80, true);
    return Index_Make(Tile_PackedFromPos(pos), INDEX_TILE);
}

// Moves one coordinate by at most 16 and never past the goal: from 100, a goal of 110 is reached
// and a goal of 200 gives 116.
static uint16_t Toward(uint16_t from, uint16_t to)
{
    int step = std::clamp(to - from, -16, 16);
    return static_cast<uint16_t>(from + step);
}

// Runs as a repeated call: until the unit arrives, each pass adjusts turn and speed, sets a delay
// and asks for the same call again. Only arrival returns 1.
uint16_t ScriptUnit_MoveStraight(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr || u->moveTarget == 0) return 0;
    WorldPos target = Index_Position(u->moveTarget);
    uint16_t d = Tile_Distance(u->o.position, target);

    // Close in, the speed is zero and the position is shifted directly, which prevents
    // overshooting. From 40 away along one axis the unit goes to 24, then to 8, and that second
    // pass returns 1 because the distance was measured before the shift.
    if (d <= 127) {
        Unit_SetSpeedPercent(u, 0);
        u->o.position = WorldPos{Toward(u->o.position.x, target.x), Toward(u->o.position.y, target.y)};
        Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
        if (d <= 31) return 1;
        state->delay = 2;
        Script_RepeatCall(state);
        return 0;
    }

    uint8_t o = Tile_Bearing(u->o.position, target);
    Unit_TurnTo(u, o, false, 0);
    int a = std::abs(static_cast<int8_t>(o) - u->orientation[0].currentDirection);
    // Takes the shorter way round: directions 120 and -120 differ by 240, which becomes 16.
    if (a > 128) a = 256 - a;
    unsigned f = d <= 207 ? 25u : d <= 2039 ? d / 8u : 255u;
    // Speed falls with the turn still to make. At distance 800 the factor is 100: facing the
    // target gives 100, facing away gives 50.
    Unit_SetSpeedPercent(u, static_cast<uint16_t>(((255 - a) * f + 128) >> 8));
    Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
    // Far from the target the course is checked less often: a distance of 4096 waits 4, anything
    // up to 2047 waits 1.
    state->delay = d > 2047 ? static_cast<uint16_t>(d >> 10) : 1;
    Script_RepeatCall(state);
    return 0;
}

// Does at most one thing per call: waits for the running step, builds a route, turns, or starts
// the next tile. A result of 0 means arrival, a refused step or no unit; a dead destination
// returns 1.
uint16_t ScriptUnit_RouteStep(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    if (IsMoving(u)) return 1;
    EncodedIndex destination = Script_ArgAt(state, 1);
    if (!Index_IsAlive(destination)) return 1;

    PackedTile cur = Tile_PackedFromPos(u->o.position);
    PackedTile dest = Index_PackedTile(destination);
    if (cur == dest) {
        u->route[0] = ROUTE_END;
        u->moveTarget = 0;
        return 0;
    }

    if (u->route[0] != ROUTE_END) {
        // Near the destination the rest of the old route is dropped, so
        // that the unit heads straight for it once those steps are done.
        uint16_t distance = Tile_PackedDistance(dest, cur);
        if (distance <= 13) u->route[distance] = ROUTE_END;
    } else {
        uint8_t steps[ROUTE_MAIN_BUFFER];
        RoutePath path = {cur, 0, 0, steps};
        Route_Build(dest, &path);
        // Only as much of the path as the unit can store is kept. An empty path copies nothing, so
        // the end mark already in front leads to the test below.
        memcpy(u->route, steps, std::min<size_t>(path.length, sizeof(u->route)));
        if (u->route[0] == ROUTE_END) {
            u->moveTarget = 0;
            if (u->o.type == UNIT_SANDWORM) state->delay = 720;
            return 1;
        }
    }

    uint8_t r = u->route[0];
    // Route steps are eighths of a circle: step 6 is 192, which the signed direction holds as -64,
    // hence the unsigned comparison.
    uint8_t orientation = static_cast<uint8_t>(r * 32);
    if (static_cast<uint8_t>(u->orientation[0].currentDirection) != orientation) {
        // The step stays in the route, so a later call tries it again once the body faces the
        // right way.
        Unit_TurnTo(u, orientation, false, 0);
        return 1;
    }
    if (!Unit_StartTileMove(u)) {
        // A refused step drops the whole route, and the next call plans afresh from the current
        // tile.
        u->route[0] = ROUTE_END;
        return 0;
    }
    // Uses up the started step; refilling the last entry keeps an end mark in the route after the
    // shift.
    memmove(u->route, u->route + 1, sizeof(u->route) - 1);
    u->route[sizeof(u->route) - 1] = ROUTE_END;
    return 1;
}
