// Fighting: how units score and choose targets, the launch and flight of
// projectiles (units themselves), the palace missile, the damage a unit
// takes, deviation to another house and the sandworm's choice of prey.
#include "world/unit.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "gui/gui.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"

#include <algorithm>

// Null while no missile waits. Its record holds a pool slot until Unit_LaunchPendingMissile trades
// it for the projectile that flies.
Unit *g_missileUnit;

static const UnitTypeInfo &TypeOf(const Unit *unit)
{
    return g_unitTypeInfo[unit->o.type];
}

// Packs x into the low and y into the high 16 bits: x 0x0180 and y 0x0200 give 0x02000180.
static uint32_t SoundPosition(WorldPos pos)
{
    return static_cast<uint32_t>(pos.x) | static_cast<uint32_t>(pos.y) << 16;
}

// A negative sound number in the type table means silence, and must be caught before the cast
// turns it into a large index.
static void PlayFireSound(int16_t sound, WorldPos pos)
{
    if (sound >= 0) Sound_PlayAtTile(static_cast<uint16_t>(sound), SoundPosition(pos));
}

static void Redraw(Unit *unit)
{
    if (!unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_REDRAW, unit);
}

static bool IsPlayerHouse(uint8_t houseId)
{
    return houseId == g_playerHouseId;
}

// Priority falls with distance: a sum of 150 at distance 3 with bonus 1 gives 51. At distance 0
// the sum is used as it is, which also avoids dividing by zero, and the cap keeps the result
// within 16 bits.
static uint16_t PriorityScore(uint32_t sum, uint16_t distance, uint32_t bonus)
{
    uint32_t score = distance == 0 ? sum : sum / distance + bonus;
    return static_cast<uint16_t>(std::min<uint32_t>(score, 32000));
}

// Runs through the reasons to refuse before it scores: the target must have been seen by the
// shooter's current house, must not be a friend of it, and must be of a targetable type. Current
// houses are used on both sides, so a deviated unit changes from friend to foe at once.
uint16_t Unit_ScoreUnitTarget(Unit *unit, Unit *target)
{
    if (unit == nullptr || target == nullptr || target == unit || !target->o.flags.allocated) return 0;
    uint8_t house = Unit_CurrentHouse(unit);
    if (house >= HOUSE_MAX || !(target->o.seenByHouses & (1u << house))) return 0;
    if (House_AreFriends(house, Unit_CurrentHouse(target))) return 0;
    const UnitTypeInfo &info = TypeOf(target);
    if (!(info.o.typeFlags & 0x1000)) return 0;
    PackedTile tile = Tile_PackedFromPos(target->o.position);
    if (info.movementType == MOVEMENT_WINGED) {
        // A winged target needs a shooter whose type has flag 0x800; other shooters ignore it.
        if (!(TypeOf(unit).o.typeFlags & 0x800)) return 0;
        if (IsPlayerHouse(target->o.houseId) && !Map_IsTileShown(tile)) return 0;
    }
    if (!Map_IsPlayableTile(tile)) return 0;
    uint16_t distance = Tile_DistanceRounded(unit->o.position, target->o.position);
    if (!Map_IsPlayableTile(Tile_PackedFromPos(unit->o.position)) && distance <= info.range) return 0;
    // The bonus of 1 keeps a permitted target above 0 even when the division rounds down to
    // nothing.
    return PriorityScore(static_cast<uint32_t>(info.o.buildPriority) + info.o.targetPriority, distance, 1);
}

// Has no bonus, unlike the score for units: a priority sum of 40 at distance 50 gives 0, and the
// structure is then not chosen.
uint16_t Unit_ScoreStructureTarget(Unit *unit, Structure *target)
{
    if (unit == nullptr || target == nullptr || target->o.type >= STRUCTURE_MAX) return 0;
    uint8_t house = Unit_CurrentHouse(unit);
    if (House_AreFriends(target->o.houseId, house)) return 0;
    if (house >= HOUSE_MAX || !(target->o.seenByHouses & (1u << house))) return 0;
    const StructureTypeInfo &info = g_structureTypeInfo[target->o.type];
    uint16_t distance = Tile_DistanceRounded(unit->o.position, target->o.position);
    return PriorityScore(static_cast<uint32_t>(info.o.buildPriority) + info.o.targetPriority, distance, 0);
}

// The limits of modes 1 and 2 wrap in 16 bits, as the game computes them.
static uint16_t RangeLimit(const Unit *unit, uint16_t mode)
{
    // Ranges are in tiles of 256 units: range 5 gives 1280, and 2560 in mode 2. A range of 130
    // shows the wrap: 33280 doubled leaves 1024.
    uint16_t r = static_cast<uint16_t>(TypeOf(unit).range * 256u);
    return mode == 2 ? static_cast<uint16_t>(2 * r) : r;
}

static WorldPos LimitCentre(Unit *unit, uint16_t mode)
{
    // A search can change the unit: one without a home takes its present tile as home, in modes
    // that do not use the home too. Mode 2 then measures from that place, so a guard does not
    // drift away with its targets.
    if (unit->home == 0) unit->home = Index_Make(Tile_PackedFromPos(unit->o.position), INDEX_TILE);
    return mode == 2 ? Index_Position(unit->home) : unit->o.position;
}

// The first unit found wins a tie, as a later one must score strictly higher. A score of 0 in
// bestScore goes with a null result.
static Unit *BestEnemyUnit(Unit *unit, uint16_t mode, uint16_t *bestScore)
{
    WorldPos centre = LimitCentre(unit, mode);
    uint16_t limit = RangeLimit(unit, mode);
    Unit *best = nullptr;
    *bestScore = 0;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *t = Unit_PoolFindNext(&filter); t != nullptr; t = Unit_PoolFindNext(&filter)) {
        if ((mode == 1 || mode == 2) && Tile_Distance(centre, t->o.position) > limit) continue;
        uint16_t score = Unit_ScoreUnitTarget(unit, t);
        if (score > *bestScore) {
            *bestScore = score;
            best = t;
        }
    }
    return best;
}

// Here the last structure found wins a tie, the reverse of the search among units. A mode other
// than 0, 1, 2 and 4 finds no structure, while the unit search treats it as unlimited.
static Structure *BestEnemyStructure(Unit *unit, uint16_t mode, uint16_t *bestScore)
{
    *bestScore = 0;
    WorldPos centre = LimitCentre(unit, mode);
    if (mode != 0 && mode != 1 && mode != 2 && mode != 4) return nullptr;
    uint16_t limit = RangeLimit(unit, mode);
    Structure *best = nullptr;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type >= STRUCTURE_MAX) continue;
        // Slabs and walls are passed over, so units do not pick them as targets by themselves.
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        uint16_t layout = g_structureTypeInfo[s->o.type].layout;
        // A structure's position is its top-left corner, so the range is measured to the middle of
        // its footprint. The score itself still uses the corner.
        WorldPos middle = Tile_AddOffset(s->o.position, g_footprintCentre[layout < LAYOUT_MAX ? layout : 0]);
        if ((mode == 1 || mode == 2) && Tile_Distance(centre, middle) > limit) continue;
        uint16_t score = Unit_ScoreStructureTarget(unit, s);
        if (score != 0 && score >= *bestScore) {
            *bestScore = score;
            best = s;
        }
    }
    return best;
}

// In mode 4 a unit is considered only if no structure qualifies, whatever the scores. In the other
// modes both searches run and their scores decide.
EncodedIndex Unit_FindBestTarget(Unit *unit, uint16_t mode)
{
    if (unit == nullptr) return 0;
    uint16_t unitScore = 0;
    uint16_t structureScore = 0;
    if (mode == 4) {
        Structure *s = BestEnemyStructure(unit, mode, &structureScore);
        if (s != nullptr) return Index_Make(s->o.index, INDEX_STRUCTURE);
        Unit *t = BestEnemyUnit(unit, mode, &unitScore);
        return t != nullptr ? Index_Make(t->o.index, INDEX_UNIT) : 0;
    }
    Unit *t = BestEnemyUnit(unit, mode, &unitScore);
    Structure *s = nullptr;
    // Outside mode 4 a Deviator looks for units only, and structureScore stays 0.
    if (unit->o.type != UNIT_DEVIATOR) s = BestEnemyStructure(unit, mode, &structureScore);
    // An equal score goes to the structure: 50 against 50 attacks the building.
    if (s != nullptr && (t == nullptr || unitScore <= structureScore)) return Index_Make(s->o.index, INDEX_STRUCTURE);
    return t != nullptr ? Index_Make(t->o.index, INDEX_UNIT) : 0;
}

// A dead target or the present one changes nothing, so a repeated order does not throw away the
// route.
void Unit_SetAttackTarget(Unit *unit, EncodedIndex target)
{
    if (unit == nullptr || !Index_IsAlive(target) || target == unit->attackTarget) return;
    // An order at a tile is turned into one at what stands there, with a unit preferred to a
    // structure. The target then follows the unit when it moves; an empty tile stays a tile.
    if (Index_Kind(target) == INDEX_TILE) {
        PackedTile tile = Index_PackedTile(target);
        if (Unit *u = Unit_AtPackedTile(tile)) target = Index_Make(u->o.index, INDEX_UNIT);
        else if (Structure *s = Structure_AtPackedTile(tile)) target = Index_Make(s->o.index, INDEX_STRUCTURE);
    }
    // Also catches a unit ordered to fire at its own tile, which the step above has just turned
    // into the unit itself.
    if (Index_Kind(target) == INDEX_UNIT && Index_Value(target) == unit->o.index) {
        target = Index_Make(Tile_PackedFromPos(unit->o.position), INDEX_TILE);
    }
    unit->attackTarget = target;
    // Types without flag 0x20 also head for what they attack. Emptying the route drops directions
    // that led to the old goal.
    if (!(TypeOf(unit).o.typeFlags & 0x20)) {
        unit->moveTarget = target;
        unit->route[0] = 0xFF;
    }
}

// Movement types not listed weigh 0, which rules them out as prey altogether.
static uint32_t PreyWeight(uint16_t movement)
{
    switch (movement) {
    case MOVEMENT_FOOT: return 100;
    case MOVEMENT_TRACKED:
    case MOVEMENT_HARVESTER: return 1000;
    case MOVEMENT_WHEELED: return 5000;
    default: return 0;
    }
}

// No house is compared, so a worm also hunts its owner's units. A tracked unit on the move at
// distance 4 scores 1000 * 4 / 4 = 1000, while a standing foot unit at distance 1 scores 100 * 2 =
// 200.
Unit *Unit_FindWormPrey(Unit *worm)
{
    if (worm == nullptr) return nullptr;
    Unit *best = nullptr;
    uint32_t bestScore = 0;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        PackedTile tile = Tile_PackedFromPos(u->o.position);
        uint32_t score = 0;
        // Only units on shown, sand-like ground can be prey; on rock the score stays 0.
        if (!(tile & 0xF000) && Map_IsTileShown(tile) && g_terrainTypeInfo[Map_TerrainTypeAt(tile)].sandLike) {
            score = PreyWeight(TypeOf(u).movementType);
            // Moving or having a fire delay running makes a unit four times as attractive, so
            // standing still lowers the risk.
            if (u->speed != 0 || u->fireDelay != 0) score *= 4;
            uint16_t distance = Tile_DistanceRounded(worm->o.position, u->o.position);
            if (distance != 0 && score != 0) score /= distance;
            // Doubles the score at distances 0 and 1. Distance 0 was not divided above, so it
            // cannot fault there.
            if (distance < 2) score *= 2;
        }
        // The last of several equal scores wins, and a score of 0 is refused, so null means no
        // prey.
        if (score != 0 && score >= bestScore) {
            bestScore = score;
            best = u;
        }
    }
    return best;
}

// A projectile is a unit whose hitpoints hold the damage it will do, whose stepGoal is the point
// aimed at and whose fireDelay is its flight time. Null means a dead target, a type that is not a
// projectile, or no unit available.
Unit *Unit_LaunchProjectile(WorldPos start, uint8_t type, uint8_t houseId, uint16_t damage, EncodedIndex target)
{
    if (!Index_IsAlive(target) || type >= UNIT_MAX) return nullptr;
    WorldPos aim = Index_Position(target);
    const UnitTypeInfo &info = g_unitTypeInfo[type];
    Unit *p = nullptr;
    switch (type) {
    case UNIT_BULLET:
    case UNIT_SONIC_BLAST: {
        uint8_t o = Tile_Bearing(start, aim);
        // The shot appears away from its shooter: 32 units along bearing 0, then 128 units, half a
        // tile, toward the aim.
        WorldPos from = Tile_StepByBearing(Tile_StepByBearing(start, 0, 32), o, 128);
        p = Unit_New(0xFFFF, type, houseId, from, o);
        if (p == nullptr) return nullptr;
        if (type == UNIT_SONIC_BLAST) p->fireDelay = info.range & 0xFF;
        p->stepGoal = aim;
        p->o.hitpoints = damage;
        if (damage > 15) p->o.flags.bulletBig = 1;
        break;
    }
    case UNIT_DEATH_HAND:
    case UNIT_ROCKET:
    case UNIT_AROCKET:
    case UNIT_GROCKET:
    case UNIT_MINI_ROCKET: {
        p = Unit_New(0xFFFF, type, houseId, start, Tile_Bearing(start, aim));
        if (p == nullptr) return nullptr;
        PlayFireSound(info.fireSound, start);
        p->attackTarget = target;
        p->o.hitpoints = damage;
        p->stepGoal = aim;
        // Types with this flag miss a little. About one shot in 16 scatters by a random 8 to 263;
        // the others scatter by 8 plus the distance in tiles, so 18 at ten tiles.
        if (info.unitFlags & 0x800) {
            uint16_t scatter;
            if ((Random_ShiftByte() & 15) == 0) scatter = static_cast<uint16_t>(Random_ShiftByte() + 8);
            else scatter = static_cast<uint16_t>(Tile_Distance(start, aim) / 256 + 8);
            p->stepGoal = Tile_ScatterRandom(aim, scatter, false);
        }
        p->fireDelay = info.range & 0xFF;
        Unit *aimed = Index_Kind(target) == INDEX_UNIT ? Index_ToUnit(target) : nullptr;
        // A winged target can fly away from the shot, so the rocket gets twice the flight time to
        // catch it.
        if (aimed != nullptr && TypeOf(aimed).movementType == MOVEMENT_WINGED) p->fireDelay *= 2;
        break;
    }
    default:
        return nullptr;
    }
    // Projectiles are never marked seen on the map, so all but the Death Hand
    // show where they were fired from, enemy shots included.
    if (type != UNIT_DEATH_HAND && g_playerHouseId < 8 && !(p->o.seenByHouses & (1u << g_playerHouseId))) {
        Tile_RevealRadius(p->o.position, 2);
    }
    return p;
}

// Only a live winged target is followed. Against other targets the projectile keeps to stepGoal,
// so the scatter chosen at launch holds and a ground unit can move out of the way. The turn is
// gradual, limited by the turning speed.
void Unit_SteerProjectile(Unit *unit)
{
    const UnitTypeInfo &info = TypeOf(unit);
    if (info.movementType != MOVEMENT_WINGED || (info.unitFlags & 0x1000)) return;
    WorldPos aim = unit->stepGoal;
    if (Index_Kind(unit->attackTarget) == INDEX_UNIT && Index_IsAlive(unit->attackTarget)) {
        Unit *t = Index_ToUnit(unit->attackTarget);
        if (t != nullptr && TypeOf(t).movementType == MOVEMENT_WINGED) aim = t->o.position;
    }
    Unit_TurnTo(unit, Tile_Bearing(unit->o.position, aim), false, 0);
}

// The Sonic Blast hurts whatever stands on each tile it passes.
static int SonicBlastMoved(Unit *unit, WorldPos next)
{
    const UnitTypeInfo &info = TypeOf(unit);
    // A quarter of the remaining hitpoints plus one: 40 gives 11, and even a nearly spent blast
    // does at least 1.
    uint16_t strength = static_cast<uint16_t>(unit->o.hitpoints / 4 + 1);
    PackedTile tile = Tile_PackedFromPos(next);
    Unit *victim = (tile & 0xF000) ? nullptr : Unit_AtPackedTile(tile);
    if (victim != nullptr) {
        // Types with flag 0x04 are immune. A structure is looked for only when no unit was found
        // on the tile.
        if (!(TypeOf(victim).unitFlags & 0x04) && victim->o.flags.allocated) Unit_TakeDamage(victim, strength, 0);
    } else if (Structure *s = (tile & 0xF000) ? nullptr : Structure_AtPackedTile(tile)) {
        if (g_enhancedRules && !IsPlayerHouse(s->o.houseId) && !House_AreFriends(s->o.houseId, unit->o.houseId)) {
            Structure_AlertOwnerAttacked(s->o.houseId);
        }
        Structure_TakeDamage(s, strength, 0);
    } else if (!(tile & 0xF000) && Map_TerrainTypeAt(tile) == TERRAIN_WALL &&
               strength < g_structureTypeInfo[STRUCTURE_WALL].o.hitpoints) {
        // The value is not used, but the draw moves the generator on and so affects the random
        // results that follow.
        Random_ShiftByte();
    }
    if (unit->o.hitpoints < info.damage / 2) unit->o.flags.bulletBig = 1;
    // The blast loses one hitpoint per move, so its strength fades along its path until it runs
    // out or its flight time ends.
    if (unit->o.hitpoints != 0) unit->o.hitpoints--;
    // A result of 1 means the record has been freed, and the caller must not touch the unit again.
    if (unit->o.hitpoints == 0 || unit->fireDelay == 0) {
        Unit_Delete(unit);
        return 1;
    }
    return -1;
}

// Looks at the tile the bullet is about to enter. Open ground gives -1 and the flight goes on;
// otherwise the bullet explodes at the new position and is deleted.
static int BulletMoved(Unit *unit, WorldPos next)
{
    PackedTile tile = Tile_PackedFromPos(next);
    uint8_t terrain = (tile & 0xF000) ? 0 : Map_TerrainTypeAt(tile);
    if (terrain == TERRAIN_WALL || terrain == TERRAIN_STRUCTURE) {
        // A bullet fired from a structure passes over walls and buildings of its own house;
        // otherwise a turret could hit its own base.
        if (Index_Kind(unit->home) == INDEX_STRUCTURE && g_mapTiles[tile].houseId == unit->o.houseId) return -1;
    } else if (terrain != 6) {
        return -1;
    }
    unit->o.position = next;
    // The explosion grows with the damage and wraps within four types: with an explosionType of 1,
    // damage 25 gives 3 and damage 35 gives 0.
    Map_ApplyBlast(static_cast<uint16_t>((unit->o.hitpoints / 10 + TypeOf(unit).explosionType) & 3), next,
                   unit->o.hitpoints, unit->home);
    Unit_Delete(unit);
    return 1;
}

int Unit_ProjectileMoved(Unit *unit, WorldPos next)
{
    if (unit->o.type == UNIT_SONIC_BLAST) return SonicBlastMoved(unit, next);
    if (unit->o.type == UNIT_BULLET) return BulletMoved(unit, next);
    return -1;
}

// Offsets around the point of impact, in units of 256 to a tile. Negative ones are stored in
// unsigned fields and read back as signed, so 0xFF00 is -256, one tile up or left.
static const WorldPos kDeathHandBurst[17] = {
    {0, 0}, {0, 0xFF00}, {200, 0xFF38}, {256, 0}, {200, 200}, {0, 256}, {0xFF38, 200}, {0xFF00, 0}, {0xFF38, 0xFF38},
    {0, 0xFE00}, {400, 0xFE70}, {512, 0}, {400, 400}, {0, 512}, {0xFE70, 400}, {0xFE00, 0}, {0xFE70, 0xFE70},
};

static void DeathHandBurst(Unit *unit, WorldPos next)
{
    uint16_t type = static_cast<uint16_t>(TypeOf(unit).explosionType);
    for (const WorldPos &offset : kDeathHandBurst) {
        // Calculated in int so that leaving the map shows: 100 - 256 is -156 and is skipped,
        // whereas 16 bits would wrap it to 65380. Near an edge fewer than 17 blasts land.
        int x = next.x + static_cast<int16_t>(offset.x);
        int y = next.y + static_cast<int16_t>(offset.y);
        if (x < 0 || y < 0 || x >= 64 * 256 || y >= 64 * 256) continue;
        Map_ApplyBlast(type, WorldPos{static_cast<uint16_t>(x), static_cast<uint16_t>(y)}, 200, 0);
    }
    Unit_Delete(unit);
}

// Ends a projectile with the explosion of its type, or with none if explosionType is -1. The
// ground is judged at the old position, while the blast is set at the new one.
static void ProjectileHit(Unit *unit, WorldPos old, WorldPos next)
{
    const UnitTypeInfo &info = TypeOf(unit);
    if (info.explosionType != -1) {
        PackedTile here = Tile_PackedFromPos(old);
        bool bare = !(here & 0xF000) && Object_AtTile(here) == nullptr && Map_TerrainTypeAt(here) == 0;
        if ((info.unitFlags & 0x100) && bare) {
            Map_ApplyBlast(8, next, unit->o.hitpoints, unit->home);
        } else if (unit->o.type == UNIT_GROCKET) {
            // This rocket tries to turn units to the shooter's house, and its hitpoints play no
            // part in the blast.
            Map_DeviationBlast(static_cast<uint16_t>(info.explosionType), next, 32, unit->o.houseId);
        } else {
            // Steps through the four types by twentieths, not tenths as for bullets: with
            // explosionType 0, damage 75 gives 3 and damage 80 gives 0.
            Map_ApplyBlast(static_cast<uint16_t>((info.explosionType + unit->o.hitpoints / 20) & 3), next,
                           unit->o.hitpoints, unit->home);
        }
    }
    Unit_Delete(unit);
}

// Arrival alone does not set off most types: while fireDelay is nonzero they fly on. UNIT_AROCKET
// explodes at the first arrival, and the Sonic Blast is left to SonicBlastMoved.
int Unit_ProjectileArrived(Unit *unit, WorldPos old, WorldPos next)
{
    if (unit->o.type == UNIT_SONIC_BLAST) return -1;
    if (unit->fireDelay != 0) {
        if (unit->o.type != UNIT_AROCKET) return -1;
        ProjectileHit(unit, old, next);
        return 1;
    }
    if (unit->o.type == UNIT_DEATH_HAND) DeathHandBurst(unit, next);
    else ProjectileHit(unit, old, next);
    return 1;
}

void Unit_LaunchPendingMissile(PackedTile aim)
{
    if (g_missileUnit == nullptr) return;
    WorldPos point = Tile_ScatterRandom(Tile_PackedToCentre(aim), 160, false);
    // Type and house are copied before the record is freed. Freeing it first also leaves a slot in
    // the type's range for the projectile, which a full range would otherwise refuse.
    uint8_t type = g_missileUnit->o.type;
    uint8_t house = g_missileUnit->o.houseId;
    Unit_PoolFree(g_missileUnit);
    Sound_PlayFeedback(-2);
    if (house < HOUSE_MAX) {
        // The target is a tile near the one chosen, moved by up to the scatter of 160, so the
        // missile does not follow a unit. It starts from the base position of its house.
        Unit_LaunchProjectile(House_PoolGet(house)->basePosition, type, house, 500,
                              Index_Make(Tile_PackedFromPos(point), INDEX_TILE));
    }
    g_missileUnit = nullptr;
    g_missileCountdown = 0;
    if (IsPlayerHouse(house)) GUI_SetSelectionMode(4);
    else Sound_PlayFeedback(39);
}

// The action a unit takes up when it changes sides.
static void TakeSidesAction(Unit *unit, bool playersSide)
{
    const UnitTypeInfo &info = TypeOf(unit);
    uint16_t action = playersSide ? info.o.actions[3] : info.aiAction;
    // The order comes before the clean-up, so targets that the new action may set are dropped as
    // well.
    if (action < ACTION_MAX) Unit_ChangeAction(unit, static_cast<uint8_t>(action));
    // Units that were chasing this one must let go, since it may now be their friend.
    Unit_ClearReferences(unit);
    unit->attackTarget = 0;
    unit->moveTarget = 0;
}

static uint16_t HouseChance(const Unit *unit)
{
    // An owner out of range gives 0, with which Unit_TryDeviate fails and Unit_ReduceDeviation
    // takes nothing off.
    return unit->o.houseId < HOUSE_MAX ? g_houseTypeInfo[unit->o.houseId].unitChance : 0;
}

// True means that this hit brought the unit to 0 and put it on ACTION_DIE; the record is not freed
// here. Types without flag 0x1000 take no damage, the sandworm excepted.
bool Unit_TakeDamage(Unit *unit, uint16_t damage, uint16_t blast)
{
    if (unit == nullptr || !unit->o.flags.allocated) return false;
    const UnitTypeInfo &info = TypeOf(unit);
    if (!(info.unitFlags & 0x1000) && unit->o.type != UNIT_SANDWORM) return false;

    uint16_t before = unit->o.hitpoints;
    unit->o.hitpoints = before > damage ? static_cast<uint16_t>(before - damage) : 0;
    // A hit also wears down a deviation by the house's rate. This has to come before the house is
    // read, as the unit may return to its owner here.
    Unit_ReduceDeviation(unit, 0);
    uint8_t house = Unit_CurrentHouse(unit);

    if (unit->o.hitpoints == 0) {
        Unit_ReleaseFromPlayer(unit);
        // A harvester drops spice in proportion to its load: 100 spills 3.
        if (unit->o.type == UNIT_HARVESTER) Map_SpillSpice(Tile_PackedFromPos(unit->o.position), unit->load / 32);
        if (unit->o.type == UNIT_SABOTEUR) {
            Sound_PlayFeedback(20);
        } else if (!(info.o.typeFlags & 0x100) && before != 0) {
            // A unit already at 0 before the hit is not announced again. For the player's losses,
            // and for others after campaign 3, the message is 14 plus the house, so 16 for house
            // 2; otherwise it is 13.
            Sound_PlayFeedback(static_cast<int16_t>(IsPlayerHouse(house) || g_campaignId > 3 ? 14 + house : 13));
        }
        Unit_ChangeAction(unit, ACTION_DIE);
        return true;
    }

    // The blast is for show: it is applied with no damage, so it cannot hurt the unit a second
    // time.
    if (blast != 0) Map_ApplyBlast(damage > 24 ? 1 : 0, unit->o.position, 0, 0);

    uint16_t half = info.o.hitpoints / 2;
    bool smokeOnly = false;
    // A hit ends the ambush of a unit not on the player's side. A harvester stays in ambush and,
    // below half strength, goes straight to the smoke.
    if (!IsPlayerHouse(house) && unit->action == ACTION_AMBUSH) {
        if (unit->o.type != UNIT_HARVESTER) Unit_ChangeAction(unit, ACTION_ATTACK);
        else if (unit->o.hitpoints < half) smokeOnly = true;
        else return false;
    }
    if (!smokeOnly) {
        // Half rounds down: of 75 hitpoints the limit is 37, so 37 stops here and 36 goes on.
        if (unit->o.hitpoints >= half) return false;
        if (unit->o.type == UNIT_SANDWORM) Unit_ChangeAction(unit, ACTION_DIE);
        if (unit->o.type == UNIT_INFANTRY || unit->o.type == UNIT_TROOPERS) {
            // A weakened squad becomes the type two places further on, with that type's full
            // hitpoints. From here on info still describes the old type, so the movement below is
            // looked up again.
            unit->o.type = static_cast<uint8_t>(unit->o.type + 2);
            unit->o.hitpoints = TypeOf(unit).o.hitpoints;
            Redraw(unit);
            if (Random_ShiftByte() < HouseChance(unit)) Unit_ChangeAction(unit, ACTION_RETREAT);
        }
    }
    uint16_t movement = TypeOf(unit).movementType;
    if (movement == MOVEMENT_TRACKED || movement == MOVEMENT_HARVESTER || movement == MOVEMENT_WHEELED) {
        unit->o.flags.isSmoking = 1;
        unit->animFrame = 0;
        unit->animTimer = 0;
    }
    return false;
}

// The owner in o.houseId is kept, so the unit can go back later. A unit already deviated is
// refused, and a second hit therefore neither extends the time nor changes the house.
bool Unit_TryDeviate(Unit *unit, uint16_t chance, uint8_t houseId)
{
    if (unit == nullptr || unit->deviation != 0) return false;
    const UnitTypeInfo &info = TypeOf(unit);
    if (!(info.unitFlags & 0x1000) || (info.unitFlags & 0x200)) return false;
    if (chance == 0) chance = HouseChance(unit);
    // Units not owned by the player resist a little better: a chance of 128 becomes 112.
    if (!IsPlayerHouse(unit->o.houseId)) chance = static_cast<uint16_t>(chance - chance / 8);
    if (Random_ShiftByte() >= chance) return false;
    unit->deviation = 120;
    unit->deviatedHouse = houseId;
    Redraw(unit);
    TakeSidesAction(unit, IsPlayerHouse(houseId));
    return true;
}

bool Unit_ReduceDeviation(Unit *unit, uint16_t amount)
{
    if (unit == nullptr || unit->deviation == 0 || !(TypeOf(unit).unitFlags & 0x1000)) return false;
    if (amount == 0) amount = HouseChance(unit);
    // At a rate of 50 a deviation of 120 goes to 70, then 20, and the third call ends it.
    // Comparing first keeps the subtraction from wrapping.
    if (amount < unit->deviation) {
        unit->deviation = static_cast<uint8_t>(unit->deviation - amount);
        return false;
    }
    unit->deviation = 0;
    // A wide redraw: the deviated colours may reach past the unit's own tile.
    unit->o.flags.bulletBig = 1;
    Redraw(unit);
    unit->o.flags.bulletBig = 0;
    // The deviation is already 0 here, so the action is chosen by the owner and not by the house
    // that had turned the unit.
    TakeSidesAction(unit, IsPlayerHouse(unit->o.houseId));
    return true;
}
