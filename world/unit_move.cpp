// Units' speed, one-tile steps and the moves between them, what they meet on
// the way and on arrival, the cost of a tile for a unit, and the turning of
// body and turret.
#include "world/unit.h"

#include "frame/game.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/speed.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"

#include "gui/tiles.h"

#include <algorithm>

static const UnitTypeInfo &TypeOf(const Unit *unit)
{
    return g_unitTypeInfo[unit->o.type];
}

static uint16_t MovementOf(const Unit *unit)
{
    return TypeOf(unit).movementType;
}

// Turns a percentage into two values for Unit_MovementPass: how fast the accumulator fills, and
// how far the unit goes each time it overflows. The fields are zeroed first, so a percentage of 0
// or above 255 leaves the unit standing.
void Unit_SetSpeedPercent(Unit *unit, uint16_t percent)
{
    if (unit == nullptr) return;
    unit->stepPerTick = 0;
    unit->stepAccumulator = 0;
    unit->speed = 0;
    // A load slows the harvester: with load 100 a percentage of 200 becomes 200 * 155 / 256 = 121.
    if (unit->o.type == UNIT_HARVESTER) percent = static_cast<uint16_t>(percent * (255 - unit->load) / 256);
    if (percent == 0 || percent > 255) {
        unit->speedPercent = 0;
        return;
    }
    unit->speedPercent = static_cast<uint8_t>(percent);
    unsigned s = TypeOf(unit).speed * percent / 256u;
    if (MovementOf(unit) != MOVEMENT_WINGED) s = Speed_Scale(static_cast<uint16_t>(std::min(s, 0xFFFFu)), 1, 255, false);
    // A speed from the rules file above 255 would not fit the byte fields.
    s = std::min(s, 255u);
    // Slow units take the shortest step less often, fast ones take longer steps. A speed of 10
    // gives 160 per tick and step size 1; a speed of 100 gives 255 per tick and step size 6, which
    // is 96 position units.
    if (s < 16) {
        unit->stepPerTick = static_cast<uint8_t>(16 * s);
        unit->speed = 1;
    } else {
        unit->stepPerTick = 255;
        unit->speed = static_cast<uint8_t>(s / 16);
    }
}

void Unit_MovementPass(Unit *unit)
{
    unsigned a = unit->stepPerTick;
    // Scaled a second time (Unit_SetSpeedPercent scaled once already): the
    // game's speeds at every game-speed setting come out of both.
    if (MovementOf(unit) != MOVEMENT_WINGED) a = Speed_Scale(static_cast<uint16_t>(a), 1, 255, false);
    // The accumulator works as a fraction of 256. At 200 with 100 added the sum is 300, so the
    // unit moves and 44 is carried over.
    if (unit->stepAccumulator + a > 255) {
        // The step is cut to the distance left plus 16, so a fast unit does not run far past its
        // goal.
        unsigned d = std::min<unsigned>(16u * unit->speed, Tile_Distance(unit->o.position, unit->stepGoal) + 16u);
        Unit_MoveForward(unit, static_cast<uint16_t>(d));
    }
    // The field is read again after the move, because an arrival resets it to 0 through
    // Unit_SetSpeedPercent. The move may also have freed the unit, so the caller has to test its
    // used flag.
    unit->stepAccumulator = static_cast<uint8_t>(unit->stepAccumulator + a);
}

// The turn speed toward the part's target, as a turn would set it.
static void AimTurn(Unit *unit, uint8_t part)
{
    Orientation &o = unit->orientation[part];
    o.turnSpeed = 0;
    if (o.currentDirection == o.targetDirection) return;
    // The difference of the two signed bytes, not brought into -128..127:
    // a turn across the sign boundary takes the long way, as it always has.
    int delta = o.targetDirection - o.currentDirection;
    int rate = 4 * TypeOf(unit).turnSpeed;
    // From 100 to -100 the difference is -200, so the rate is positive and the direction runs up
    // through 127 and -128, a turn of 56. A half turn of exactly 128 either way also gets the
    // positive rate.
    o.turnSpeed = static_cast<int8_t>((delta >= -127 && delta <= -1) || delta > 128 ? -rate : rate);
}

// Part 0 is the body and part 1 the turret. Without instant, this sets just the target and the
// rate; the turning itself is done by later calls of Unit_RotateStep.
void Unit_TurnTo(Unit *unit, uint8_t orientation, bool instant, uint8_t part)
{
    if (unit == nullptr || part > 1) return;
    Orientation &o = unit->orientation[part];
    o.turnSpeed = 0;
    o.targetDirection = static_cast<int8_t>(orientation);
    if (instant) {
        o.currentDirection = static_cast<int8_t>(orientation);
        return;
    }
    AimTurn(unit, part);
}

void Unit_RotateStep(Unit *unit, uint8_t part)
{
    if (unit == nullptr || part > 1) return;
    Orientation &o = unit->orientation[part];
    if (o.turnSpeed == 0) return;
    uint8_t before = static_cast<uint8_t>(o.currentDirection);
    int delta = o.targetDirection - o.currentDirection;
    // Here the difference is brought to the short way round, so its size is the turn still to go:
    // -200 becomes 56.
    if (delta > 128) delta -= 256;
    if (delta < -128) delta += 256;
    // A last step that would reach or pass the target lands on it exactly and ends the turn. With
    // 56 to go and a rate of 12, four steps leave 8 and the fifth one closes the gap.
    if (std::abs(o.turnSpeed) < std::abs(delta)) {
        o.currentDirection = static_cast<int8_t>(o.currentDirection + o.turnSpeed);
    } else {
        o.currentDirection = o.targetDirection;
        o.turnSpeed = 0;
    }
    uint8_t after = static_cast<uint8_t>(o.currentDirection);
    // Small turns within the same sector ask for no redraw; crossing a border of either the 16 or
    // the 8 sectors does.
    bool sectorChanged = Tile_OrientationTo16(before) != Tile_OrientationTo16(after) ||
                         Tile_OrientationTo8(before) != Tile_OrientationTo8(after);
    if (sectorChanged && unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_REDRAW, unit);
}

// Squares the body to one of eight directions, checks the tile ahead, sets the speed for its
// terrain, claims it and makes it the goal. When the tile is refused, false is returned, but the
// body has already been turned and the turret given its new target.
bool Unit_StartTileMove(Unit *unit)
{
    if (unit == nullptr) return false;
    Orientation &body = unit->orientation[0];
    Orientation &turret = unit->orientation[1];
    body.turnSpeed = 0;
    turret.turnSpeed = 0;
    // Rounds to the nearest multiple of 32: 47 becomes 32, 50 becomes 64, and 250 wraps round to
    // 0.
    uint8_t o = static_cast<uint8_t>((static_cast<uint8_t>(body.currentDirection) + 16) & 0xE0);
    body.targetDirection = static_cast<int8_t>(o);
    body.currentDirection = static_cast<int8_t>(o);
    turret.targetDirection = static_cast<int8_t>(o);
    AimTurn(unit, 1);

    WorldPos next = Tile_StepOneTile(unit->o.position, o);
    // Unit_MoveForward takes a growing distance as a sign of having passed the goal. This large
    // start value keeps the first move from looking like that.
    unit->stepDistance = 0x7FFF;
    PackedTile tile = Tile_PackedFromPos(next);
    int16_t cost = Unit_TileMoveCost(unit, tile, static_cast<uint8_t>(o / 32));
    // 256 means blocked, and -1 a structure that the unit could enter but is not expected at. A
    // cost of -2, for the expected unit or a chosen target, lets the step go ahead.
    if (cost > 255 || cost == -1) return false;

    uint8_t terrain = Map_TerrainTypeAt(tile);
    // Structure tiles use the speeds of slab; they get this far when the cost was -2.
    uint8_t row = terrain == TERRAIN_STRUCTURE ? static_cast<uint8_t>(TERRAIN_SLAB) : terrain;
    uint16_t movement = MovementOf(unit);
    uint16_t speed = g_terrainTypeInfo[row].speeds[movement];
    if (unit->o.type == UNIT_SABOTEUR && terrain == TERRAIN_WALL) speed = 255;

    unit->o.flags.isSmoking = 0;
    uint8_t rough = g_terrainTypeInfo[row].flagA;
    // With the enhanced rules the flag follows each new tile. Otherwise a smooth tile does not
    // clear it here.
    if (g_enhancedRules) unit->o.flags.onRoughTerrain = rough;
    else if (rough) unit->o.flags.onRoughTerrain = 1;

    // A ground unit below half of its hit points loses a quarter of its speed, so 200 becomes 150.
    if (movement != MOVEMENT_WINGED && unit->o.hitpoints < TypeOf(unit).o.hitpoints / 2) speed -= speed / 4;
    Unit_SetSpeedPercent(unit, speed);

    // The tile ahead is claimed at once, so that no other unit starts into it.
    if (movement != MOVEMENT_SLITHER) {
        WorldPos here = unit->o.position;
        // Unit_UpdateMapPresence works from the unit's position, so the position is lent to it for
        // the call and then put back. The unit itself has not moved yet.
        unit->o.position = next;
        Unit_UpdateMapPresence(PRESENCE_PLACE, unit);
        unit->o.position = here;
    }
    unit->stepGoal = next;
    Unit_ReduceDeviation(unit, 10);
    return true;
}

static bool IsFootUnit(const Unit *unit)
{
    return MovementOf(unit) == MOVEMENT_FOOT;
}

// Crushes a soldier on the tile, or else leaves a track mark on bare sand.
static void CrushOrMark(Unit *unit, WorldPos next)
{
    PackedTile tile = Tile_PackedFromPos(next);
    Unit *victim = Unit_AtPackedTile(tile);
    // The house is not compared here: Unit_TileMoveCost gives 256 for a tile with a friendly
    // soldier, which stops such a step when it is about to start.
    if (victim != nullptr && victim != unit && IsFootUnit(victim) && victim->o.flags.allocated) {
        if (victim == g_selectedUnit) Unit_SetSelected(nullptr);
        Unit_ClearReferences(victim);
        victim->o.script.variables[1] = 1;
        Unit_ChangeAction(victim, ACTION_DIE);
        return;
    }
    if (tile & 0xF000) return;
    uint8_t terrain = Map_TerrainTypeAt(tile);
    if ((terrain == 0 || terrain == 2) && g_mapTiles[tile].overlayTileId == 0) {
        // The eight body sectors select rows 24 to 31. The mark is laid at the unit's present
        // position, although the terrain was tested at the next one.
        uint8_t row = static_cast<uint8_t>(24 + Tile_OrientationTo8(static_cast<uint8_t>(unit->orientation[0].currentDirection)));
        TileAnimation_Start(g_unitAnimScripts[row], unit->o.position, 0, unit->o.houseId, 5);
    }
}

static bool SaboteurBlastsHere(const Unit *unit, WorldPos old, WorldPos arrival)
{
    if (Map_TerrainTypeAt(Tile_PackedFromPos(arrival)) == TERRAIN_WALL) return true;
    if (unit->moveTarget == 0) return false;
    WorldPos target = Index_Position(unit->moveTarget);
    // The enhanced rules measure from the point of arrival and allow 15; otherwise the position
    // before the move counts, with up to 31 allowed.
    if (g_enhancedRules) return Tile_Distance(arrival, target) <= 15;
    return Tile_Distance(old, target) <= 31;
}

static void PlaceIfOnMap(Unit *unit)
{
    if (unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_PLACE, unit);
}

// Returns false while the unit is still under way, and true when it has arrived, entered a
// structure or been deleted. The unit may no longer exist after true, so its used flag must be
// tested before going on.
bool Unit_MoveForward(Unit *unit, uint16_t distance)
{
    if (unit == nullptr || !unit->o.flags.used) return false;
    const UnitTypeInfo &info = TypeOf(unit);
    Orientation &body = unit->orientation[0];
    WorldPos old = unit->o.position;
    WorldPos next = Tile_StepByBearing(old, static_cast<uint8_t>(body.currentDirection), distance);
    if (next == old) return false;

    // A coordinate of 0x4000 or more, in either axis, lies outside the map.
    if ((next.x | next.y) & 0xC000) {
        bool leaves = !(info.unitFlags & 0x40) ||
                      (unit->o.flags.byScenario && unit->o.linkedIndex == 0xFF && unit->o.script.variables[4] == 0);
        if (leaves) {
            Unit_Delete(unit);
            return true;
        }
        // A unit that must stay is held at its old position and given a target up to 15 units
        // further round, so that repeated tries turn it away from the edge.
        next = old;
        body.targetDirection = static_cast<int8_t>(body.currentDirection + (Random_ShiftByte() & 15));
        AimTurn(unit, 0);
    }

    unit->drawOffset = 0;
    if ((info.unitFlags & 0x08) && unit->o.flags.onRoughTerrain) unit->drawOffset = Random_ShiftByte() & 7;
    if ((info.unitFlags & 0x10) && Tile_Distance(next, unit->stepGoal) < 48) CrushOrMark(unit, next);

    // The old marks must go while the position is still the old one. The new ones are set by
    // PlaceIfOnMap, after the position has changed.
    if (unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_REMOVE, unit);
    if (info.movementType == MOVEMENT_WINGED) unit->o.flags.altSprite ^= 1;

    uint16_t d2 = Tile_Distance(next, unit->stepGoal);
    if (unit->o.type == UNIT_BULLET || unit->o.type == UNIT_SONIC_BLAST) {
        int result = Unit_ProjectileMoved(unit, next);
        // A negative result means that the projectile flies on and the normal move continues; 0 or
        // more ends the move here.
        if (result >= 0) return result != 0;
    }

    WorldPos stop = next;
    // Arrival means within 15 of the goal, or further from it than after the last move. Going from
    // 56 to 40 is still under way, while going from 24 to 40 shows that the goal was passed.
    bool arrived = !(d2 <= unit->stepDistance && d2 > 15);
    if (arrived) {
        if (info.unitFlags & 0x01) {
            int result = Unit_ProjectileArrived(unit, old, next);
            if (result >= 0) return result != 0;
        }
        if (info.unitFlags & 0x20) {
            WorldPos p = unit->stepGoal == WorldPos{0, 0} ? next : unit->stepGoal;
            // A zero goal means that no step is in progress. Unit_UpdateAll waits for this before
            // it carries out the unit's nextAction.
            unit->stepGoal = WorldPos{0, 0};
            unit->prevPosition2 = unit->prevPosition;
            unit->prevPosition = old;

            // A degrading unit loses one hit point on about one arrival in four.
            if (unit->o.flags.degrades && (Random_ShiftByte() & 3) == 0 && unit->o.flags.allocated) {
                Unit_TakeDamage(unit, 1, 0);
            }
            if (unit->o.type == UNIT_SABOTEUR && SaboteurBlastsHere(unit, old, p)) {
                Map_ApplyBlast(4, p, 500, 0);
                Unit_Delete(unit);
                return true;
            }
            Unit_SetSpeedPercent(unit, 0);
            PackedTile tile = Tile_PackedFromPos(next);
            if (unit->moveTarget == Index_Make(tile, INDEX_TILE)) unit->moveTarget = 0;

            if (Structure *s = Structure_AtPackedTile(tile)) {
                unit->prevPosition = WorldPos{0, 0};
                unit->prevPosition2 = WorldPos{0, 0};
                Unit_MoveIntoStructure(unit, s);
                return true;
            }
            uint16_t ground = (tile & 0xF000) ? 0 : g_mapTiles[tile].groundTileId;
            if (unit->o.type != UNIT_SANDWORM && !(tile & 0xF000) && (ground == g_tileIdBloom || ground == g_tileIdBloom + 1)) {
                unit->stepDistance = d2;
                // The unit is put on the goal tile and marked there before the bloom bursts, so
                // the burst finds it in place.
                unit->o.position = p;
                PlaceIfOnMap(unit);
                Map_BurstSpiceBloom(Tile_PackedFromPos(p), Unit_CurrentHouse(unit));
                return true;
            }
            // The unit settles exactly on its goal, so small overshoots do not add up from tile to
            // tile.
            stop = p;
        }
    }
    unit->stepDistance = d2;
    unit->o.position = stop;
    PlaceIfOnMap(unit);
    return arrived;
}

// A friendly structure takes the unit in and keeps it. At an enemy one the unit is used up: a
// saboteur damages it, other units capture it when it is weak or else damage it. The unit is also
// deleted if the structure has no hit points left.
void Unit_MoveIntoStructure(Unit *unit, Structure *structure)
{
    if (unit == nullptr || structure == nullptr) return;
    if (unit == g_selectedUnit) {
        if (g_enhancedRules) Map_SelectAtTile(Tile_PackedFromPos(structure->o.position));
        else Unit_SetSelected(nullptr);
    }
    if (unit->o.flags.allocated && structure->o.hitpoints != 0 && structure->o.type < STRUCTURE_MAX) {
        const StructureTypeInfo &sinfo = g_structureTypeInfo[structure->o.type];
        const UnitTypeInfo &info = TypeOf(unit);
        unit->o.seenByHouses |= structure->o.seenByHouses;
        Unit_TakeOffMap(unit);

        uint8_t house = Unit_CurrentHouse(unit);
        if (House_AreFriends(structure->o.houseId, house)) {
            Structure_ChangeState(structure, (sinfo.o.typeFlags & STRUCTUREFLAG_READY_ON_ENTRY) ? 2 : 1);
            if (structure->o.type == STRUCTURE_REPAIR) {
                // A full hit points value of 0 from the rules file would divide by zero.
                int max = info.o.hitpoints;
                int lost = std::max(0, max - unit->o.hitpoints);
                // The wait grows with the share of hit points lost. With 150 of 200 left the share
                // is 50 * 256 / 200 = 64, and a build time of 40 gives 64 * 40 * 64 / 256 = 640.
                long countdown = max == 0 ? 1 : (long)(lost * 256 / max) * info.o.buildTime * 64 / 256;
                structure->countdown = static_cast<uint16_t>(std::clamp(countdown, 1L, 0xFFFFL));
                unit->o.flags.isSmoking = 0;
                // The hit points are filled up on entry; the countdown above is what makes the
                // repair take time.
                unit->o.hitpoints = info.o.hitpoints;
                unit->animFrame = 0;
            }
            // Units inside form a chain with the newest first: the unit takes over the structure's
            // old link before the structure points to it. Swapping the two lines would lose the
            // units already inside.
            unit->o.linkedIndex = structure->o.linkedIndex;
            structure->o.linkedIndex = static_cast<uint8_t>(unit->o.index);
            return;
        }
        if (unit->o.type == UNIT_SABOTEUR) {
            Structure_TakeDamage(structure, 500, 1);
        } else if (structure->o.hitpoints < sinfo.o.hitpoints / 4) {
            uint8_t oldHouse = structure->o.houseId;
            // The owner changes before the recounts, so that both houses' owned types are worked
            // out with the structure on its new side.
            structure->o.houseId = house;
            if (oldHouse < HOUSE_MAX) {
                House_PoolGet(oldHouse)->ownedTypes = Structure_HouseOwnedTypes(oldHouse);
                if (g_enhancedRules) House_RecountPower(oldHouse);
            }
            if (house < HOUSE_MAX) House_PoolGet(house)->ownedTypes = Structure_HouseOwnedTypes(house);
            if (structure->o.linkedIndex < UNIT_POOL_SIZE) Unit_PoolGet(structure->o.linkedIndex)->o.houseId = house;
            House_RecountPower(house);
            Structure_RefreshAnimation(structure);
            if (g_enhancedRules) {
                Structure_ClearReferences(structure);
                Structure_UncoverAround(structure);
            }
        } else {
            // Damage is twice the unit's hit points, but at most half of what the structure has
            // left: a unit with 20 does 40 to a structure with 300.
            uint16_t damage = std::min<uint16_t>(structure->o.hitpoints / 2, static_cast<uint16_t>(std::min(2 * unit->o.hitpoints, 0xFFFF)));
            Structure_TakeDamage(structure, damage, 1);
        }
        Object_ClearPartner(&structure->o);
    }
    Unit_Delete(unit);
}

// Gives 0 to 255 for open ground, where less is faster, 256 for a blocked tile, and -1 or -2 for a
// structure that lets the unit in.
int16_t Unit_TileMoveCost(Unit *unit, PackedTile tile, uint8_t direction)
{
    if (unit == nullptr) return 0;
    // No tile at all (a route step off the map's edge): nothing may go there.
    if (tile & 0xF000) return 256;
    uint16_t movement = MovementOf(unit);
    if (!Map_IsPlayableTile(tile) && movement != MOVEMENT_WINGED) return 256;

    uint8_t house = Unit_CurrentHouse(unit);
    // The mover's own tile (a step that the map's edge stopped) is not taken.
    Unit *other = Unit_AtPackedTile(tile);
    if (other != nullptr && other != unit && unit->o.type != UNIT_SANDWORM) {
        if (unit->o.type == UNIT_SABOTEUR && unit->moveTarget == Index_Make(other->o.index, INDEX_UNIT)) return 0;
        // Tracked units and harvesters may drive onto enemy soldiers, whom CrushOrMark then kills.
        // Other occupied tiles are blocked, except to a sandworm or to a saboteur that has this
        // unit as its target.
        bool crushes = movement == MOVEMENT_TRACKED || movement == MOVEMENT_HARVESTER;
        if (House_AreFriends(house, Unit_CurrentHouse(other)) || !IsFootUnit(other) || !crushes) return 256;
    }
    if (Structure *s = Structure_AtPackedTile(tile)) {
        uint8_t enter = Unit_CanEnterStructure(unit, s);
        return enter != 0 ? static_cast<int16_t>(-enter) : 256;
    }
    uint8_t terrain = Map_TerrainTypeAt(tile);
    unsigned s = g_terrainTypeInfo[terrain].speeds[movement];
    if (g_enhancedRules) s = std::min(255u, s * TypeOf(unit).speed / 256u);
    if (unit->o.type == UNIT_SABOTEUR && terrain == TERRAIN_WALL && !House_AreFriends(g_mapTiles[tile].houseId, house)) s = 255;
    if (s == 0) return 256;
    // Odd directions are the diagonals, which lose three eighths: 160 becomes 160 - 40 - 20 = 100.
    // For values up to 255 the XOR below equals 255 - s, so the cost is 155.
    if (direction & 1) s -= s / 4 + s / 8;
    return static_cast<int16_t>(s ^ 255);
}

// Judges the tile on which the unit stands now, not one it wants to enter. Terrain with speed 0
// blocks all units; other units and structures do not matter to sandworms and winged units.
bool Unit_IsPositionBlocked(Unit *unit)
{
    if (unit == nullptr) return true;
    PackedTile tile = Tile_PackedFromPos(unit->o.position);
    if (tile & 0xF000) return true;
    uint16_t movement = MovementOf(unit);
    if (g_terrainTypeInfo[Map_TerrainTypeAt(tile)].speeds[movement] == 0) return true;
    if (unit->o.type == UNIT_SANDWORM || movement == MOVEMENT_WINGED) return false;
    Unit *other = Unit_AtPackedTile(tile);
    if (other != nullptr && other != unit) {
        bool enemySoldier = IsFootUnit(other) && !House_AreFriends(Unit_CurrentHouse(other), Unit_CurrentHouse(unit));
        // Here a harvester does not pass over enemy soldiers, unlike in Unit_TileMoveCost.
        if (!(enemySoldier && movement == MOVEMENT_TRACKED)) return true;
    }
    return Structure_AtPackedTile(tile) != nullptr;
}

// 0 refuses entry, 1 allows it, and 2 means the unit is expected or has chosen this structure.
// Unit_TileMoveCost negates the answer, and Unit_StartTileMove goes ahead on 2 but not on 1.
uint8_t Unit_CanEnterStructure(Unit *unit, Structure *structure)
{
    if (unit == nullptr || structure == nullptr || structure->o.type >= STRUCTURE_MAX) return 0;
    const StructureTypeInfo &sinfo = g_structureTypeInfo[structure->o.type];
    EncodedIndex u = Index_Make(unit->o.index, INDEX_UNIT);
    EncodedIndex s = Index_Make(structure->o.index, INDEX_STRUCTURE);
    if (structure->o.houseId == Unit_CurrentHouse(unit)) {
        if (!(sinfo.enterMask & (1u << unit->o.type))) return 0;
        // The unit named in the structure's script variable may enter even if another is linked
        // inside; the rest need an empty structure, whose link is 0xFF.
        if (structure->o.script.variables[4] == u) return 2;
        return structure->o.linkedIndex == 0xFF ? 1 : 0;
    }
    if (unit->o.type == UNIT_SABOTEUR && unit->moveTarget == s) return 2;
    if (!IsFootUnit(unit)) return 0;
    // This also covers allied houses, since the branch above asks for the same house and not for
    // friendship.
    if (sinfo.o.typeFlags & STRUCTUREFLAG_FOOT_MAY_ENTER) return unit->moveTarget == s ? 2 : 1;
    return 0;
}
