// Changes to the map during play: blasts, spice levels and their edge tiles,
// spice spread and blooms, and the harvesters' search for spice.
#include "world/map.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "gui/tiles.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/object.h"
#include "world/random.h"
#include "world/structure_internal.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <algorithm>

// Entries of tile group 9: plain sand, and the bases of the thin and thick
// spice tiles, to which the 4-bit edge mask is added.
static constexpr uint16_t kSandEntry = 0;
// The mask adds 0 to 15, so thin spice takes entries 49 to 64 and thick spice 65 to 80, the same
// numbers Map_TerrainEdges gives them.
static constexpr uint16_t kThinSpiceBase = 49;
static constexpr uint16_t kThickSpiceBase = 65;

// The position in this list is the bit number in the edge mask: bit 0 north, 1 east, 2 south, 3
// west, as in Map_TerrainEdges.
static constexpr int s_neighbourOffsets[4] = {-64, 1, 64, -1};

// The new ground also goes into g_terrainCopy, because a broken wall or a burst bloom takes its
// ground back from there. If the group has no such entry, both stay as they were.
static void SetSpiceGround(PackedTile tile, uint16_t entry)
{
    uint16_t id = 0;
    if (!Sprites_TileGroupEntry(9, entry, &id)) return;
    g_mapTiles[tile].groundTileId = id & 0x1FF;
    g_terrainCopy[tile] = static_cast<uint16_t>((id & 0x1FF) | 0x8000);
}

// Works the edge mask out afresh from the four neighbours and leaves the spice level alone, so it
// may be called on any tile; one without spice is only marked for redraw.
void Map_RetileSpice(PackedTile tile)
{
    if (tile >= 4096) return;
    uint8_t terrain = Map_TerrainTypeAt(tile);
    if (terrain == TERRAIN_SPICE || terrain == TERRAIN_THICK_SPICE) {
        uint16_t mask = 0;
        for (int i = 0; i < 4; i++) {
            int n = tile + s_neighbourOffsets[i];
            bool matches;
            if (n < 0 || n >= 4096) {
                // Beyond the top or bottom of the map counts as joined, so no spice edge is drawn
                // there.
                matches = true;
            } else {
                uint8_t t = Map_TerrainTypeAt(static_cast<PackedTile>(n));
                // The relation is one-sided: thin spice joins thick, but thick does not join thin,
                // so the border between them shows on the thick tile.
                matches = t == TERRAIN_THICK_SPICE || (terrain == TERRAIN_SPICE && t == TERRAIN_SPICE);
            }
            if (matches) mask = static_cast<uint16_t>(mask | (1 << i));
        }
        // Thin spice with spice to the north and east only sets bits 0 and 1: mask 3, entry 52.
        SetSpiceGround(tile, static_cast<uint16_t>((terrain == TERRAIN_SPICE ? kThinSpiceBase : kThickSpiceBase) + mask));
    }
    Map_InvalidateTile(tile, 0, false);
}

// Moves a tile one level along bare ground, thin spice, thick spice. Only the sign of the step
// counts, so a step of 5 still raises it by one level.
void Map_StepSpice(PackedTile tile, int16_t step)
{
    if (tile >= 4096) return;
    uint8_t t = Map_TerrainTypeAt(tile);
    if (t == TERRAIN_THICK_SPICE && step > 0) return;

    uint16_t entry;
    if (t != TERRAIN_SPICE && t != TERRAIN_THICK_SPICE) {
        // Bare ground can only gain spice, and only terrain types 0 and 2 take it.
        if (step < 0 || (t != 0 && t != 2)) return;
        entry = kThinSpiceBase;
    } else if (t == TERRAIN_SPICE) {
        entry = step > 0 ? kThickSpiceBase : kSandEntry;
    } else {
        entry = kThinSpiceBase;
    }

    // Map_RetileSpice reads the level back from the map, so the new ground must be in place first.
    // The neighbours follow because their masks depend on this tile.
    SetSpiceGround(tile, entry);
    Map_RetileSpice(tile);
    for (int offset : s_neighbourOffsets) {
        int n = tile + offset;
        if (n >= 0 && n < 4096) Map_RetileSpice(static_cast<PackedTile>(n));
    }
}

void Map_AdjustSpiceAt(PackedTile tile, int16_t step)
{
    // A step of 0 must stop here: Map_StepSpice would lower a spice tile and put thin spice on
    // bare ground.
    if (step != 0) Map_StepSpice(tile, step);
}

void Map_SpreadSpice(PackedTile tile, uint16_t radius)
{
    if (tile >= 4096) return;
    int cx = tile & 63;
    int cy = tile >> 6;
    int r = radius;
    // Tiles off the map are skipped without a draw, so the square is cut to
    // the map first: a radius from a script or saved game may be huge.
    for (int y = std::max(cy - r, 0); y <= std::min(cy + r, 63); y++) {
        for (int x = std::max(cx - r, 0); x <= std::min(cx + r, 63); x++) {
            PackedTile t = static_cast<PackedTile>(y * 64 + x);
            uint16_t d = Tile_PackedDistance(tile, t);
            if (d > radius) continue;
            // Tiles exactly at the radius are kept on an even chance, which frays the rim. Only
            // these draw a byte, so a change to the tests above shifts the later draws.
            if (d == radius && (Random_ShiftByte() & 1) == 0) continue;
            // Thin spice is passed over, as a step would make it thick; thick spice goes through
            // but Map_StepSpice leaves it alone.
            if (Map_TerrainTypeAt(t) != TERRAIN_SPICE) Map_StepSpice(t, 1);
            if (g_debugScenario) Map_QueueMinimapTile(t);
        }
    }
    // With a radius above 0 the centre is at least thin by now if its ground takes spice, so this
    // second step makes it thick.
    Map_StepSpice(tile, 1);
}

void Map_SpillSpice(PackedTile tile, uint16_t radius)
{
    // Map_SpreadSpice with radius 0 would still raise the centre tile.
    if (radius != 0) Map_SpreadSpice(tile, radius);
}

void Map_BurstSpiceBloom(PackedTile tile, uint8_t houseId)
{
    if (tile >= 4096) return;
    if (g_loadInProgress == 0) {
        if (Unit *u = Unit_AtPackedTile(tile)) Unit_Delete(u);
        // The bloom's ground is replaced before the spread below, since Map_StepSpice goes by the
        // terrain type it finds on the tile.
        g_mapTiles[tile].groundTileId = g_terrainCopy[tile] & 0x1FF;
        // With damage 0 this only starts the explosion; no unit or structure is hurt.
        Map_ApplyBlast(19, Tile_PackedToCentre(tile), 0, 0);
    }
    if (houseId == g_playerHouseId) Sound_PlayFeedback(36);
    Map_SpreadSpice(tile, 5);
}

// Thick spice nearer than 4 tiles wins over thin spice, however close the thin is. Otherwise the
// nearest thin tile is taken.
PackedTile Map_FindNearestSpice(PackedTile tile, uint16_t radius)
{
    if (tile >= 4096) return 0;
    MapPlayArea area = Map_PlayArea();
    int cx = tile & 63;
    int cy = tile >> 6;
    int r = radius;
    int x0 = std::max(cx - r, static_cast<int>(area.x));
    int x1 = std::min(cx + r, area.x + area.width - 1);
    int y0 = std::max(cy - r, static_cast<int>(area.y));
    int y1 = std::min(cy + r, area.y + area.height - 1);

    PackedTile thick = 0, thin = 0;
    uint16_t thickDistance = 0xFFFF, thinDistance = 0xFFFF;
    bool haveThick = false, haveThin = false;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            PackedTile t = static_cast<PackedTile>(y * 64 + x);
            // Occupied tiles are no candidates, and that includes the starting tile while a unit
            // is marked on it.
            if (!Map_IsPlayableTile(t) || g_mapTiles[t].hasStructure || g_mapTiles[t].hasUnit) continue;
            uint8_t terrain = Map_TerrainTypeAt(t);
            uint16_t d = Tile_PackedDistance(tile, t);
            // The <= lets a later tile replace an equally distant one, so ties go to the
            // southernmost row, then the easternmost column.
            if (terrain == TERRAIN_THICK_SPICE && d < 4 && d <= thickDistance) {
                thick = t;
                thickDistance = d;
                haveThick = true;
            }
            if (terrain == TERRAIN_SPICE && d <= thinDistance) {
                thin = t;
                thinDistance = d;
                haveThin = true;
            }
        }
    }

    // Whether a kind was found is kept apart from its distance: the 0xFFFF
    // of "none" would pass the test against a radius of 0xFFFF.
    if (!haveThick && !haveThin) return 0;
    if (haveThick && thickDistance <= radius) return thick;
    return haveThin ? thin : tile;
}

// A computer unit hit by a live enemy unit turns on it, by its orders.
static void ProvokeUnit(Unit *u, Unit *attacker, EncodedIndex attackerIndex)
{
    const UnitTypeInfo &info = g_unitTypeInfo[u->o.type];
    // A team member takes no target of its own. In a staging team it leaves to hunt; otherwise the
    // whole team turns on the attacker, but only if its present target is a unit with bullet type
    // 0xFF.
    if (Team *team = Unit_TeamOf(u)) {
        if (team->action == TEAM_ACTION_STAGING) {
            Unit_LeaveTeam(u);
            Unit_ChangeAction(u, ACTION_HUNT);
        } else if (Unit *target = Index_ToUnit(team->target); target != nullptr && Index_Kind(team->target) == INDEX_UNIT &&
                   target->o.type < UNIT_MAX && g_unitTypeInfo[target->o.type].bulletType == 0xFF) {
            team->target = attackerIndex;
        }
        return;
    }

    if (u->o.type == UNIT_HARVESTER) {
        // A harvester answers only attackers on foot, by driving at them, and only when it is not
        // already bound somewhere.
        if (attacker->o.type < UNIT_MAX && g_unitTypeInfo[attacker->o.type].movementType == MOVEMENT_FOOT && u->moveTarget == 0) {
            if (u->action != ACTION_MOVE) Unit_ChangeAction(u, ACTION_MOVE);
            Unit_SetMoveTarget(u, attackerIndex);
        }
        return;
    }

    if (info.bulletType == 0xFF) return;
    if (u->action == ACTION_GUARD) {
        // A guard placed by the scenario starts hunting and goes on to the tests below. Any other
        // guard stays on guard and takes the attacker only if it has no target.
        if (u->o.flags.byScenario) {
            Unit_ChangeAction(u, ACTION_HUNT);
        } else {
            if (u->attackTarget == 0) u->attackTarget = attackerIndex;
            return;
        }
    }
    if (u->attackTarget != 0 && u->action != ACTION_HUNT) return;
    // A hunter keeps a unit target that is still within its range; any other target gives way to
    // the attacker.
    if (Index_Kind(u->attackTarget) == INDEX_UNIT) {
        Unit *target = Index_ToUnit(u->attackTarget);
        if (target != nullptr && Tile_PackedDistance(Tile_PackedFromPos(u->o.position), Tile_PackedFromPos(target->o.position)) <= info.range) return;
    }
    u->attackTarget = attackerIndex;
}

void Map_ApplyBlast(uint16_t explosionType, WorldPos pos, uint16_t damage, EncodedIndex attacker)
{
    // Distances here are in 1/16 tile, so a blast reaches one tile, or two for type 11.
    uint16_t reach = explosionType == 11 ? 32 : 16;
    PackedTile tile = Tile_PackedFromPos(pos);
    if (damage == 0) {
        Explosion_Start(explosionType, pos);
        return;
    }

    // Stays null for a structure, a dead unit or no attacker; the blast then provokes nobody.
    Unit *attackerUnit = nullptr;
    if (Index_Kind(attacker) == INDEX_UNIT && Index_IsAlive(attacker)) attackerUnit = Index_ToUnit(attacker);

    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        uint16_t distance = static_cast<uint16_t>(Tile_Distance(u->o.position, pos) >> 4);
        if (distance >= reach) continue;
        bool immune = u->o.type == UNIT_FRIGATE || (u->o.type == UNIT_SANDWORM && explosionType != 13);
        // Damage halves with every quarter tile: 100 at distance 9 is shifted by 2 and leaves 25.
        // Immune units skip this but can still be provoked below.
        if (!immune) Unit_TakeDamage(u, static_cast<uint16_t>(damage >> (distance >> 2)), 0);

        if (u->o.houseId == g_playerHouseId) continue;
        if (attackerUnit == nullptr || attackerUnit == u) continue;
        if (House_AreFriends(Unit_CurrentHouse(u), Unit_CurrentHouse(attackerUnit))) continue;
        ProvokeUnit(u, attackerUnit, attacker);
    }

    if (tile >= 4096) return;
    if (Structure *s = Structure_AtPackedTile(tile)) {
        // Compared before this blast's damage is taken off, so the hit that first brings a
        // structure below half still shows type 2.
        if (explosionType == 2 && s->o.type < STRUCTURE_MAX && s->o.hitpoints < g_structureTypeInfo[s->o.type].o.hitpoints / 2) {
            explosionType = 15;
        }
        Structure_AlertOwnerAttacked(s->o.houseId);
        Structure_TakeDamage(s, damage, 0);
    }

    if (Map_TerrainTypeAt(tile) == TERRAIN_WALL) {
        uint16_t wallHitpoints = g_structureTypeInfo[STRUCTURE_WALL].o.hitpoints;
        bool breaks = true;
        // Damage of 25 against 50 hitpoints gives 128, which breaks the wall for bytes 0 to 128,
        // about half the time. Damage at or above the hitpoints needs no draw, and that test also
        // keeps a divisor of 0 out.
        if (damage < wallHitpoints) breaks = static_cast<uint32_t>(damage) * 256 / wallHitpoints >= Random_ShiftByte();
        if (breaks) {
            MapTile &cell = g_mapTiles[tile];
            cell.groundTileId = g_terrainCopy[tile] & 0x1FF;
            // The overlay field also holds the veil, so the remnant is set only on an uncovered
            // tile or in a debug scenario.
            if (Map_IsTileUncovered(tile) || g_debugScenario) cell.overlayTileId = g_tileIdWallBase & 0x7F;
            // Only the neighbours are joined again: the broken tile, with no
            // remnant shown on it, would otherwise be drawn as a wall anew.
            for (int offset : s_neighbourOffsets) {
                PackedTile n = Structure_OffsetTile(tile, offset);
                if (n != 0xFFFF && Map_TerrainTypeAt(n) == TERRAIN_WALL) Structure_UpdateWallTile(n, false);
            }
            Map_InvalidateTile(tile, 0, false);
        }
    }

    // Comes last because a damaged structure may have changed the type to 15.
    Explosion_Start(explosionType, pos);
}

void Map_DeviationBlast(uint16_t explosionType, WorldPos pos, uint16_t radius, uint8_t houseId)
{
    Explosion_Start(explosionType, pos);
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // The test is strict, so radius 0 offers no unit, though the explosion still starts.
        if ((Tile_Distance(u->o.position, pos) >> 4) < radius) Unit_TryDeviate(u, 0, houseId);
    }
}
