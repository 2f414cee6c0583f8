// Unit commands that aim and fire, choose and score targets, let the
// sandworm hunt, set off blasts, finish a death, eject a soldier from a
// wreck and drive the small visual effects of a unit.
#include "world/script_unit.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/speed.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <algorithm>
#include <cstdlib>

// Carries out the fighting side of a unit's script on g_scriptUnit. A script turns the unit with
// the aiming command until that returns 0, then calls the firing command, which tests target,
// delay, range and facing before it launches a projectile or lets the worm bite. Both use the same
// orientation slot, so turning and firing agree on which part must point at the target. The
// remaining commands choose and score targets, or handle blasts, death and small visual changes;
// most do nothing and return 0 when no unit is bound.
static const UnitTypeInfo &TypeOf(const Unit *unit)
{
    return g_unitTypeInfo[unit->o.type];
}

// Turrets aim with their turret, everything else with its body.
static uint8_t AimingPart(const Unit *unit)
{
    return (TypeOf(unit).o.typeFlags & 0x20) ? 1 : 0;
}

// Packs both coordinates into one value, x in the low half and y in the high half: x 0x0A80 and y
// 0x1400 give 0x14000A80.
static uint32_t SoundPosition(WorldPos pos)
{
    return static_cast<uint32_t>(pos.x) | static_cast<uint32_t>(pos.y) << 16;
}

// Lets a projectile or a blast name the unit it came from.
static EncodedIndex OwnIndex(const Unit *unit)
{
    return Index_Make(unit->o.index, INDEX_UNIT);
}

static bool IsWingedUnitTarget(EncodedIndex target)
{
    if (Index_Kind(target) != INDEX_UNIT) return false;
    Unit *t = Index_ToUnit(target);
    return t != nullptr && TypeOf(t).movementType == MOVEMENT_WINGED;
}

// The worm swallows its prey (never itself, should a script aim it at itself).
static void WormBite(ScriptState *state, Unit *worm, EncodedIndex target)
{
    const UnitTypeInfo &info = TypeOf(worm);
    // The worm is taken off the map before the prey goes and the blast is applied, and is put back
    // only afterwards.
    Unit_UpdateMapPresence(PRESENCE_REMOVE, worm);
    if (Index_Kind(target) == INDEX_UNIT) {
        Unit *prey = Index_ToUnit(target);
        if (prey != nullptr && prey != worm) {
            prey->o.script.variables[1] = 0xFFFF;
            Unit_ReleaseFromPlayer(prey);
            Unit_ForgetSeen(prey);
            Unit_Delete(prey);
        }
    }
    Map_ApplyBlast(static_cast<uint16_t>(info.explosionType), worm->o.position, 0, 0);
    Sound_PlayAtTile(63, SoundPosition(worm->o.position));
    Unit_UpdateMapPresence(PRESENCE_PLACE, worm);
    // Holds the worm's script back for a while after a bite.
    state->delay = 12;
    worm->load = static_cast<uint8_t>(worm->load - 1);
    // load counts the bites left. Read as signed, 1 falls to 0 and the worm dies; a load of 0
    // wraps to 255, which reads as -1 and ends it as well.
    if (static_cast<int8_t>(worm->load) <= 0) Unit_ChangeAction(worm, ACTION_DIE);
}

// A failed test returns 0 before fireDelay is touched, so the script can simply try again. The
// worm skips the tests for its own tile, for turning and for facing, but not those for delay and
// range.
uint16_t ScriptUnit_ShootAtTarget(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    const UnitTypeInfo &info = TypeOf(u);
    EncodedIndex target = u->attackTarget;
    if (target == 0 || !Index_IsAlive(target)) return 0;
    bool worm = u->o.type == UNIT_SANDWORM;
    const Orientation &aim = u->orientation[AimingPart(u)];

    if (!worm) {
        if (target == Index_Make(Tile_PackedFromPos(u->o.position), INDEX_TILE)) {
            u->attackTarget = 0;
            Unit_SetAttackTarget(u, target);
            return 0;
        }
        // The aiming part is still turning, so its direction is not settled yet.
        if (aim.turnSpeed != 0) return 0;
    }
    // Something now stands on the targeted tile, so the target is set again. The local copy is not
    // reread, and this shot still goes by the tile.
    if (Index_Kind(target) == INDEX_TILE && Object_AtTile(Index_PackedTile(target)) != nullptr) {
        Unit_SetAttackTarget(u, target);
    }
    if (u->fireDelay != 0) return 0;

    uint16_t distance = Object_DistanceToTarget(&u->o, target);
    // Range is in tiles of 256: with range 4, a distance of 1024 can still be fired at and 1025
    // cannot.
    if (distance > static_cast<uint32_t>(info.range) * 256) return 0;

    if (!worm && !IsWingedUnitTarget(target)) {
        uint8_t o = Tile_Bearing(u->o.position, Index_Position(target));
        // Directions run 256 to a circle. A gap of 7 still fires and 8 does not. For a winged
        // shooter the gap is divided by 8 first, so 63 passes and 64 fails.
        int diff = std::abs(aim.currentDirection - static_cast<int8_t>(o));
        if (info.movementType == MOVEMENT_WINGED) diff >>= 3;
        if (diff > 7) return 0;
    }

    uint16_t damage = info.damage;
    uint8_t bullet = info.bulletType;
    // The second shot needs more than half the type's hitpoints: of 100, a unit with 51 has it and
    // one with 50 does not.
    bool doubleShot = (info.unitFlags & 0x80) && u->o.hitpoints > info.o.hitpoints / 2;
    // Beyond two tiles (512) these two infantry types switch to the mini rocket, which also brings
    // the reduced damage below.
    if ((u->o.type == UNIT_TROOPERS || u->o.type == UNIT_TROOPER) && distance > 512) bullet = UNIT_MINI_ROCKET;

    bool launch = false;
    switch (bullet) {
    case UNIT_ROCKET:
    case UNIT_AROCKET:
    case UNIT_GROCKET:
    case UNIT_BULLET:
    case UNIT_SONIC_BLAST: launch = true; break;
    case UNIT_MINI_ROCKET:
        // Takes off a quarter, rounded down: 40 becomes 30, and 7 becomes 6.
        damage = static_cast<uint16_t>(damage - damage / 4);
        launch = true;
        break;
    case UNIT_SANDWORM: WormBite(state, u, target); break;
    default: break;
    }
    if (launch) {
        Unit *p = Unit_LaunchProjectile(u->o.position, bullet, Unit_CurrentHouse(u), damage, target);
        // No projectile could be made, so the unit keeps its fireDelay of 0 and may try again.
        if (p == nullptr) return 0;
        p->home = OwnIndex(u);
        if (info.fireSound >= 0) Sound_PlayAtTile(static_cast<uint16_t>(info.fireSound), SoundPosition(u->o.position));
    }

    Unit_ReduceDeviation(u, 20);
    // The doubled delay is capped before it is narrowed, so 40000 gives 65535 and not a wrapped
    // 14464.
    u->fireDelay = Speed_Scale(static_cast<uint16_t>(std::min(2u * info.fireDelay, 0xFFFFu)), 1, 0xFFFF, true);
    if (doubleShot) {
        // The flag flips with each shot. Setting it means a second shot is due, and the short
        // delay replaces the full one; the next shot clears it and leaves the full delay in place.
        u->o.flags.secondShotDue ^= 1;
        if (u->o.flags.secondShotDue) u->fireDelay = Speed_Scale(5, 1, 10, true);
    } else {
        u->o.flags.secondShotDue = 0;
    }
    // An extra 0 or 1 keeps units of one type from firing in step.
    u->fireDelay = static_cast<uint16_t>(u->fireDelay + (Random_ShiftByte() & 1));
    Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
    return 1;
}

// A result of 0 means the part points at the target or the target is gone; the script cannot tell
// which from this value.
uint16_t ScriptUnit_AimAtTarget(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // A ground unit with a step unfinished reports busy and starts no turn; a stepGoal of 0,0
    // stands for no step.
    if (TypeOf(u).movementType != MOVEMENT_WINGED && u->stepGoal != WorldPos{0, 0}) return 1;
    uint8_t part = AimingPart(u);
    const Orientation &aim = u->orientation[part];
    if (aim.turnSpeed != 0) return 1;
    if (!Index_IsAlive(u->attackTarget)) return 0;
    uint8_t o = Tile_Bearing(u->o.position, Index_Position(u->attackTarget));
    // Asks for an exact match, stricter than the tolerance used when firing. The cast is needed
    // because currentDirection is signed: -64 and a bearing of 192 are the same direction.
    if (o == static_cast<uint8_t>(aim.currentDirection)) return 0;
    Unit_TurnTo(u, o, false, part);
    return 1;
}

uint16_t ScriptUnit_FindBestTarget(ScriptState *state)
{
    return Unit_FindBestTarget(g_scriptUnit, Script_ArgAt(state, 1));
}

// The kind of the index picks the scorer; a tile, or anything else that is neither unit nor
// structure, scores 0.
uint16_t ScriptUnit_ScoreTarget(ScriptState *state)
{
    EncodedIndex target = Script_ArgAt(state, 1);
    switch (Index_Kind(target)) {
    case INDEX_UNIT: return Unit_ScoreUnitTarget(g_scriptUnit, Index_ToUnit(target));
    case INDEX_STRUCTURE: return Unit_ScoreStructureTarget(g_scriptUnit, Index_ToStructure(target));
    default: return 0;
    }
}

uint16_t ScriptUnit_FindPrey(ScriptState *state)
{
    (void)state;
    Unit *prey = Unit_FindWormPrey(g_scriptUnit);
    return prey != nullptr ? Index_Make(prey->o.index, INDEX_UNIT) : 0;
}

uint16_t ScriptUnit_Explode(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // The damage is the type's full hitpoints, not what the unit has left, and the unit is named
    // as the source.
    Map_ApplyBlast(Script_ArgAt(state, 1), u->o.position, TypeOf(u).o.hitpoints, OwnIndex(u));
    return 0;
}

// Sets off eight blasts: a weaker one of 25 to 50 on the unit itself, then seven of 75 to 150
// scattered around it. Argument 1 sets how far they spread.
uint16_t ScriptUnit_BlastArea(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    uint16_t spread = Script_ArgAt(state, 1);
    Map_ApplyBlast(11, u->o.position, Random_LcgRange(25, 50), 0);
    for (int i = 0; i < 7; i++) {
        uint16_t damage = Random_LcgRange(75, 150);
        WorldPos pos = Tile_ScatterRandom(u->o.position, spread, false);
        Map_ApplyBlast(11, pos, damage, 0);
    }
    return 0;
}

uint16_t ScriptUnit_FinishDeath(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // Read before the record is given back.
    uint8_t type = u->o.type;
    uint8_t house = u->o.houseId;
    WorldPos pos = u->o.position;
    const UnitTypeInfo &info = g_unitTypeInfo[type];
    Unit_Delete(u);

    if (info.movementType != MOVEMENT_WINGED) {
        // A loss is worth one point per full 100 of cost and at least one: 199 gives 1, 200 gives
        // 2, and 650 gives 6.
        uint16_t value = info.o.cost <= 199 ? 1 : static_cast<uint16_t>(info.o.cost / 100);
        if (house == g_playerHouseId) {
            g_scenario.score = static_cast<uint16_t>(g_scenario.score - value);
            g_scenario.scoreCounters[0]++;
        } else {
            g_scenario.scoreCounters[1]++;
            g_scenario.score = static_cast<uint16_t>(g_scenario.score + value);
        }
    }
    Unit_ForgetSeen(u);
    // Uses the copied type and position, since the record has been given back by now.
    if (type == UNIT_SABOTEUR) Map_ApplyBlast(4, pos, 300, 0);
    return 0;
}

uint16_t ScriptUnit_EjectSoldier(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // The chance is out of 256: with 128, bytes 0 to 127 let a soldier out, and with 0 none comes.
    if (Random_ShiftByte() >= TypeOf(u).o.soldierChance) return 0;
    WorldPos pos = Tile_ScatterRandom(u->o.position, 20, true);
    uint8_t o = Random_ShiftByte();
    Unit *s = Unit_New(0xFFFF, UNIT_SOLDIER, u->o.houseId, pos, o);
    if (s == nullptr) return 0;
    // The side it deviated to comes along with the deviation itself.
    s->deviation = u->deviation;
    s->deviatedHouse = u->deviatedHouse;
    uint16_t action = Script_ArgAt(state, 1);
    // An action out of range is ignored; the soldier still exists and the result is still 1.
    if (action < ACTION_MAX) Unit_ChangeAction(s, static_cast<uint8_t>(action));
    return 1;
}

uint16_t ScriptUnit_StartTileAnimation(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    PackedTile tile = Tile_PackedFromPos(u->o.position);
    // A packed tile uses the low 12 bits. Anything above lies off the map and must not index
    // g_mapTiles below.
    if (tile & 0xF000) return 1;
    // Ends an animation already on this tile before the new one starts there.
    TileAnimation_StopAtTile(tile);
    uint16_t v = g_terrainTypeInfo[Map_TerrainTypeAt(tile)].sandLike ? 0 : 1;
    if (u->o.script.variables[1] == 1) v += 2;
    uint8_t house = Unit_CurrentHouse(u);
    g_mapTiles[tile].houseId = house & 7;
    // The row is 16, or 20 for drawMode 3, plus 0 to 3. On sand with script variable 1 equal to 1,
    // v is 2, so drawMode 3 takes row 22.
    uint16_t row = static_cast<uint16_t>((TypeOf(u).drawMode == 3 ? 20 : 16) + v);
    TileAnimation_Start(g_unitAnimScripts[row], u->o.position, 0, house, 4);
    return 1;
}

uint16_t ScriptUnit_SetFrame(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // Stored negated, so argument 3 becomes -3 and stays apart from the 0 to 63 that
    // ScriptUnit_IdleAnimate writes.
    u->animFrame = static_cast<int8_t>(-static_cast<int8_t>(Script_ArgAt(state, 1) & 0xFF));
    Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
    return 0;
}

uint16_t ScriptUnit_StartBlinking(ScriptState *state)
{
    (void)state;
    if (g_scriptUnit != nullptr) g_scriptUnit->blinkCounter = 32;
    return 0;
}

uint16_t ScriptUnit_IdleAnimate(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // Drawn before the movement test, so the random sequence advances even for units that then do
    // nothing.
    uint16_t r = Random_LcgRange(0, 10);
    uint16_t movement = TypeOf(u).movementType;
    if (movement != MOVEMENT_FOOT && movement != MOVEMENT_TRACKED && movement != MOVEMENT_WHEELED) return 0;
    // For units on foot 9 and 10 change the frame, 0 to 2 turn, and 3 to 8 do nothing. Tracked and
    // wheeled units can only turn.
    if (movement == MOVEMENT_FOOT && r > 8) {
        u->animFrame = static_cast<int8_t>(Random_ShiftByte() & 63);
        Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
    } else if (r <= 2) {
        uint8_t a = Random_ShiftByte();
        uint8_t o = Random_ShiftByte();
        // The low bit of the first byte picks which orientation turns, the second byte gives the
        // direction; swapping the two draws would change the outcome for the same random sequence.
        Unit_TurnTo(u, o, false, (a & 1) ? 0 : 1);
    }
    return 0;
}
