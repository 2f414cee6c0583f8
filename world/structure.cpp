/*
 * Keeps the pool of building records and puts buildings, slabs and walls on the map. A new
 * building is allocated from the pool, given its starting values, tested against terrain and
 * neighbours, and then written into the map cells of its footprint. Each such cell holds the
 * record's index plus one, and lookups by tile go back from there to the record. Slabs and walls
 * only borrow a record: once painted into the ground they exist as terrain and the record is
 * freed. The record array, the list of live records and its count must change together, because
 * every walk over buildings relies on them.
 */
#include "world/structure.h"

#include "world/structure_internal.h"

#include "frame/game.h"
#include "gui/tiles.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <cassert>
#include <strings.h>

// A record's place in this array is its index, so pointers into it stay valid while the list below
// is reordered.
static Structure s_structures[STRUCTURE_POOL_SIZE];
// Records 0..78 only; the three fixed records are never listed.
static Structure *s_structureList[STRUCTURE_INDEX_WALL];
// Entries 0 to this count minus one of the list are live.
static uint16_t s_structureCount;

// Allocation and freeing both ask this before they touch the list. If they disagreed about a type,
// the list and its count would no longer match.
static bool IsFixedType(uint8_t type)
{
    return type == STRUCTURE_CONCRETE || type == STRUCTURE_CONCRETE4 || type == STRUCTURE_WALL;
}

// Hands out the record whether or not it is in use, so callers that need a live one must check its
// flags.
Structure *Structure_PoolGet(uint16_t index)
{
    assert(index < STRUCTURE_POOL_SIZE);
    return &s_structures[index];
}

// Start with position 0xFFFF: the first increment wraps it to 0. The filter keeps the place
// between calls, and house 0xFF or type 0xFFFF matches anything.
Structure *Structure_PoolFindNext(PoolFilter *filter)
{
    // Behind the live list come the wall, Concrete4 and Concrete records,
    // each once its first allocation has written its own index into it.
    uint16_t positions = static_cast<uint16_t>(s_structureCount + 3);
    // A finished walk keeps returning null instead of counting on until the position wraps round
    // to the start.
    if (filter->position != 0xFFFF && filter->position >= positions) return nullptr;
    for (filter->position++; filter->position < positions; filter->position++) {
        Structure *s;
        if (filter->position < s_structureCount) {
            s = s_structureList[filter->position];
        } else {
            // With 10 listed records, positions 10, 11 and 12 become records 79, 80 and 81.
            uint16_t fixed = static_cast<uint16_t>(STRUCTURE_INDEX_WALL + (filter->position - s_structureCount));
            s = &s_structures[fixed];
            if (s->o.index != fixed) continue;
        }
        // Records not yet placed are hidden in play but visible during a load. The used flag is
        // not tested, so a fixed record still turns up here after it has been freed.
        if (s->o.flags.isNotOnMap && g_loadInProgress == 0) continue;
        if (filter->houseId != 0xFF && filter->houseId != s->o.houseId) continue;
        if (filter->type != 0xFFFF && filter->type != s->o.type) continue;
        return s;
    }
    return nullptr;
}

// The three fixed types ignore the index and take over their own record even if it is in use.
// Other types take the lowest free record for 0xFFFF, or exactly the one asked for, and get null
// if that is taken or out of range.
Structure *Structure_PoolAllocate(uint16_t index, uint8_t type)
{
    if (type >= STRUCTURE_MAX) return nullptr;

    Structure *s = nullptr;
    if (type == STRUCTURE_CONCRETE) s = &s_structures[STRUCTURE_INDEX_CONCRETE];
    else if (type == STRUCTURE_CONCRETE4) s = &s_structures[STRUCTURE_INDEX_CONCRETE4];
    else if (type == STRUCTURE_WALL) s = &s_structures[STRUCTURE_INDEX_WALL];
    else if (index == 0xFFFF) {
        for (uint16_t i = 0; i < STRUCTURE_INDEX_WALL; i++) {
            if (!s_structures[i].o.flags.used) {
                s = &s_structures[i];
                break;
            }
        }
    } else if (index < STRUCTURE_INDEX_WALL && !s_structures[index].o.flags.used) {
        s = &s_structures[index];
    }
    if (s == nullptr) return nullptr;
    if (!IsFixedType(type) && s_structureCount >= STRUCTURE_INDEX_WALL) return nullptr;

    // The whole record is reset so that nothing of an earlier building survives, then its index is
    // written back.
    uint16_t own = static_cast<uint16_t>(s - s_structures);
    *s = Structure{};
    s->o.index = own;
    s->o.type = type;
    s->o.linkedIndex = 0xFF;
    s->o.flags.used = 1;
    s->o.flags.allocated = 1;
    if (!IsFixedType(type)) s_structureList[s_structureCount++] = s;
    return s;
}

// Clears the flags and the script but leaves index, type, house and position readable. The list
// removal below needs the type, and Structure_RemoveFromMap still uses the index afterwards.
void Structure_PoolFree(Structure *structure)
{
    if (structure == nullptr) return;
    structure->o.flags = ObjectFlags{};
    Script_InitEngine(&structure->o.script, g_structureScript);
    if (!IsFixedType(structure->o.type)) Object_ListRemove(s_structureList, &s_structureCount, structure);
}

void Structure_PoolClear()
{
    for (Structure &s : s_structures) s = Structure{};
    for (Structure *&entry : s_structureList) entry = nullptr;
    s_structureCount = 0;
}

// Rebuilds the list from the used flags, which leaves it in index order. It also zeroes the
// houses' unitCount, so units counted before this call are lost.
void Structure_PoolRelist()
{
    PoolFilter houses = {0xFF, 0xFFFF, 0xFFFF};
    for (House *h = House_PoolFindNext(&houses); h != nullptr; h = House_PoolFindNext(&houses)) h->unitCount = 0;

    s_structureCount = 0;
    for (uint16_t i = 0; i < STRUCTURE_INDEX_WALL; i++) {
        if (s_structures[i].o.flags.used) s_structureList[s_structureCount++] = &s_structures[i];
    }
    for (uint16_t i = s_structureCount; i < STRUCTURE_INDEX_WALL; i++) s_structureList[i] = nullptr;
}

// Wall shapes by the neighbour index: bits 0-3 a wall north, east, south,
// west; bits 4-7 the same neighbour is a remnant of a destroyed wall.
static constexpr uint8_t s_wallShapes[256] = {
    0, 3, 1, 2, 3, 3, 4, 5, 1, 6, 1, 7, 8, 9, 10, 11, 1, 12, 1, 19, 1, 16, 1, 31, 1, 28, 1, 52, 1, 45, 1, 59,
    3, 3, 13, 20, 3, 3, 22, 32, 3, 3, 13, 53, 3, 3, 38, 60, 5, 6, 7, 21, 5, 6, 7, 33, 5, 6, 7, 54, 5, 6, 7, 61,
    9, 9, 9, 9, 17, 17, 23, 34, 9, 9, 9, 9, 25, 46, 39, 62, 11, 12, 11, 12, 13, 18, 13, 35, 11, 12, 11, 12, 13, 47, 13, 63,
    15, 15, 16, 16, 17, 17, 24, 36, 15, 15, 16, 16, 17, 17, 40, 64, 19, 20, 21, 22, 23, 24, 25, 37, 19, 20, 21, 22, 23, 24, 25, 65,
    27, 27, 27, 27, 27, 27, 27, 27, 14, 29, 14, 55, 26, 48, 41, 66, 29, 30, 29, 30, 29, 30, 29, 30, 31, 30, 31, 56, 31, 49, 31, 67,
    33, 33, 34, 34, 33, 33, 34, 34, 35, 35, 15, 57, 35, 35, 42, 68, 37, 38, 39, 40, 37, 38, 39, 40, 41, 42, 43, 58, 41, 42, 43, 69,
    45, 45, 45, 45, 46, 46, 46, 46, 47, 47, 47, 47, 27, 50, 43, 70, 49, 50, 49, 50, 51, 52, 51, 52, 53, 54, 53, 54, 55, 51, 55, 71,
    57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63, 44, 72, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 73,
};

// The tile at an offset from another, or 0xFFFF when it leaves the map. An
// offset is whole rows of 64 plus a column step of -32..31; the two are
// applied apart, so a step past the left or right side leaves the map
// instead of landing in the neighbouring row.
PackedTile Structure_OffsetTile(PackedTile tile, int offset)
{
    // The map has 64 by 64 tiles, so a valid tile fits in 12 bits.
    if (tile & 0xF000) return 0xFFFF;
    // Offset 63 gives a column step of -1 and, after that is taken off, 64 / 64 = 1 row down.
    // Taking the step off first makes the division exact for negative offsets too.
    int dx = ((offset + 32) & 63) - 32;
    int x = (tile & 63) + dx;
    int y = (tile >> 6) + (offset - dx) / 64;
    if (x < 0 || x > 63 || y < 0 || y > 63) return 0xFFFF;
    return static_cast<PackedTile>(y * 64 + x);
}

// Null also covers a layout outside the footprint tables, so a caller that got an answer may index
// those tables with it.
const StructureTypeInfo *Structure_Info(const Structure *s)
{
    if (s == nullptr || s->o.type >= STRUCTURE_MAX) return nullptr;
    const StructureTypeInfo *info = &g_structureTypeInfo[s->o.type];
    return info->layout < LAYOUT_MAX ? info : nullptr;
}

PackedTile Structure_Tile(const Structure *s)
{
    return Tile_PackedFromPos(s->o.position);
}

static bool IsFactory(const Structure *s)
{
    return (g_structureTypeInfo[s->o.type].o.typeFlags & STRUCTUREFLAG_FACTORY) != 0;
}

// Tile 0xFFFF creates the record without placing it. For slabs and walls a successful placement
// has already freed the record, so the pointer returned then only signals success.
Structure *Structure_New(uint16_t index, uint8_t type, uint8_t houseId, PackedTile tile)
{
    if (type >= STRUCTURE_MAX || houseId >= HOUSE_MAX) return nullptr;
    if (index != 0xFFFF && index >= STRUCTURE_INDEX_WALL) return nullptr;
    const StructureTypeInfo &info = g_structureTypeInfo[type];
    if (info.layout >= LAYOUT_MAX) return nullptr;

    Structure *s = Structure_PoolAllocate(index, type);
    if (s == nullptr) return nullptr;
    s->o.linkedIndex = 0xFF;
    s->o.flags.isNotOnMap = 1;
    s->o.houseId = houseId;
    s->creatorHouseId = houseId;
    s->o.position = WorldPos{0, 0};
    s->state = g_debugScenario ? 0 : -1;
    s->o.hitpoints = info.o.hitpoints;
    s->hitpointCap = info.o.hitpoints;
    if (type == STRUCTURE_TURRET || type == STRUCTURE_ROCKET_TURRET) {
        uint16_t first = 0;
        Sprites_TileGroupEntry(type == STRUCTURE_TURRET ? 23 : 24, 1, &first);
        s->frameOffset = first;
    }
    // Set before Structure_CanUpgrade is asked below, so that the answer is for the raised level.
    if (houseId == HOUSE_BREVANOTH && type == STRUCTURE_LIGHT_FACTORY) s->upgradeLevel = 1;
    if (IsFactory(s)) s->upgradePoints = Structure_CanUpgrade(s) ? 100 : 0;
    s->objectType = 0xFFFF;
    Structure_StartProduction(s, PRODUCTION_CHOOSE);
    // Cleared after the production call, so no countdown set there remains.
    s->countdown = 0;
    // Houses other than the player's get every upgrade open to them at once, and so need no
    // upgrade points.
    if (houseId != g_playerHouseId) {
        // Level 3 offers no further upgrade, so this ends.
        while (s->upgradeLevel < 3 && Structure_CanUpgrade(s)) s->upgradeLevel++;
        s->upgradePoints = 0;
    }
    // A refused placement leaves the record allocated, so it is given back here.
    if (tile != 0xFFFF && !Structure_PutOnMap(s, tile)) {
        Structure_PoolFree(s);
        return nullptr;
    }
    return s;
}

// Types under the slab rule need ground that allows slabs and can only yield 1 or 0. For others
// each tile off a slab counts, so a four-tile building with three tiles on slabs yields -1.
// Leaving the map or meeting an object gives 0 in every mode, loading included.
int16_t Structure_CheckPlacement(PackedTile tile, uint8_t type)
{
    if (type >= STRUCTURE_MAX || g_structureTypeInfo[type].layout >= LAYOUT_MAX) return 0;
    const StructureTypeInfo &info = g_structureTypeInfo[type];
    uint16_t layout = info.layout;
    bool slabRule = (info.o.typeFlags & STRUCTUREFLAG_SLAB_RULE) != 0;

    int16_t offSlab = 0;
    for (uint8_t i = 0; i < g_footprintTileCount[layout]; i++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[layout][i]);
        if (t == 0xFFFF) return 0;
        uint8_t terrain = Map_TerrainTypeAt(t);
        const TerrainTypeInfo &ti = g_terrainTypeInfo[terrain];
        if (g_debugScenario) {
            if (!ti.slabAllowed) return 0;
        } else if (g_loadInProgress == 0) {
            if (!Map_IsPlayableTile(t)) return 0;
            if (slabRule ? !ti.slabAllowed : !ti.buildable) return 0;
        }
        if (!slabRule && terrain != TERRAIN_SLAB) offSlab++;
        if (Object_AtTile(t) != nullptr) return 0;
    }

    int16_t result = offSlab == 0 ? 1 : static_cast<int16_t>(-offSlab);
    // These cases need no neighbour. Otherwise the building must touch something of the player's.
    if (g_loadInProgress != 0 || type == STRUCTURE_CONSTRUCTION_YARD || g_debugScenario) return result;

    // The 3 by 3 ring has no closing 0: at most 16 entries.
    for (uint8_t k = 0; k < 16 && g_footprintRing[layout][k] != 0; k++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintRing[layout][k]);
        if (t == 0xFFFF) continue;
        // A building of another house settles this ring tile: the ground beneath it is not
        // considered.
        if (Structure *other = Structure_AtPackedTile(t)) {
            if (other->o.houseId == g_playerHouseId) return result;
            continue;
        }
        uint8_t terrain = Map_TerrainTypeAt(t);
        // The player's own slabs and walls extend the building area just as buildings do.
        if ((terrain == TERRAIN_SLAB || terrain == TERRAIN_WALL) && g_mapTiles[t].houseId == g_playerHouseId) return result;
    }
    return 0;
}

// Ground sprite, changed mark, owner and fog for a painted slab or wall.
static void PaintTile(PackedTile t, uint16_t sprite, uint8_t houseId)
{
    MapTile &cell = g_mapTiles[t];
    cell.groundTileId = sprite & 0x1FF;
    g_terrainCopy[t] |= 0x8000;
    cell.houseId = houseId & 7;
    // Revealing comes before the question whether the tile is shown, so that the player's new tile
    // also loses its overlay.
    if (houseId == g_playerHouseId) Tile_RevealRadius(Tile_PackedToCentre(t), 1);
    if (Map_IsTileShown(t)) cell.overlayTileId = 0;
    Map_InvalidateTile(t, 0, false);
}

// On success slab and wall records are freed here. On failure the record stays allocated and
// belongs to the caller.
bool Structure_PutOnMap(Structure *s, PackedTile tile)
{
    if (s == nullptr || tile == 0xFFFF || (tile & 0xF000)) return false;
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return false;
    uint16_t layout = info->layout;
    uint8_t count = g_footprintTileCount[layout];
    uint8_t houseId = s->o.houseId;

    if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4) {
        bool painted = false;
        for (uint8_t i = 0; i < count; i++) {
            PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[layout][i]);
            // Each tile is tested as a single slab, so a large slab with two blocked tiles still
            // paints the other two.
            if (t == 0xFFFF || Structure_CheckPlacement(t, STRUCTURE_CONCRETE) == 0) continue;
            PaintTile(t, g_tileIdSlab, houseId);
            painted = true;
        }
        if (!painted) return false;
        Structure_PoolFree(s);
        return true;
    }
    if (s->o.type == STRUCTURE_WALL) {
        if (Structure_CheckPlacement(tile, STRUCTURE_WALL) == 0) return false;
        // The wall is painted in its unjoined shape first, because the neighbours reshaped by the
        // next call must already find a wall here.
        PaintTile(tile, static_cast<uint16_t>(g_tileIdWallBase + 1), houseId);
        Structure_UpdateWallTile(tile, true);
        Structure_PoolFree(s);
        return true;
    }

    int16_t r = Structure_CheckPlacement(tile, s->o.type);
    // A refusal stops only the player's building in ordinary play. Other houses, loads and debug
    // scenarios go on, and a 0 then counts as full strength below.
    if (r == 0 && houseId == g_playerHouseId && g_loadInProgress == 0 && !g_debugScenario) return false;
    // A footprint leaving the map is never written, for any house.
    for (uint8_t i = 0; i < count; i++) {
        if (Structure_OffsetTile(tile, g_footprintTiles[layout][i]) == 0xFFFF) return false;
    }

    if (!g_enhancedRules && houseId == g_playerHouseId) Tile_RevealRadius(Tile_PackedToCentre(tile), 2);
    // A player's building is marked as seen by all houses, another only by its owner: house 2 sets
    // bit 0x04.
    if (houseId == g_playerHouseId) s->o.seenByHouses = 0xFF;
    else s->o.seenByHouses = static_cast<uint8_t>(s->o.seenByHouses | (1 << houseId));

    s->o.flags.isNotOnMap = 0;
    WorldPos centre = Tile_PackedToCentre(tile);
    // Clearing the low byte moves the position from the tile's centre to its corner, for instance
    // 0x0580 to 0x0500.
    s->o.position = WorldPos{static_cast<uint16_t>(centre.x & 0xFF00), static_cast<uint16_t>(centre.y & 0xFF00)};
    s->frameOffset = 0;
    s->o.hitpoints = info->o.hitpoints;
    s->hitpointCap = info->o.hitpoints;
    if (r < 0) {
        s->o.flags.degrades = 1;
        // Each tile off slabs costs its share of half the hitpoints. With 400 hitpoints, four
        // tiles and two off slabs, 2 * 200 / 4 = 100 are lost, leaving 300.
        s->o.hitpoints = static_cast<uint16_t>(s->o.hitpoints - (-r) * (info->o.hitpoints / 2) / count);
    } else {
        s->o.flags.degrades = g_enhancedRules ? 0 : 1;
    }

    Script_InitEngine(&s->o.script, g_structureScript);
    Script_StartEntry(&s->o.script, s->o.type);
    // Structure_TakeDamage ignores a building whose variable 0 is 1, so it must start at 0.
    s->o.script.variables[0] = 0;
    s->o.script.variables[4] = 0;
    s->o.script.delay = 0;

    for (uint8_t i = 0; i < count; i++) {
        // Plain addition is enough, since the loop above has shown that the whole footprint lies
        // on the map.
        PackedTile t = static_cast<PackedTile>(tile + g_footprintTiles[layout][i]);
        if (Unit *u = Unit_AtPackedTile(t)) Unit_Delete(u);
        if (g_enhancedRules && houseId == g_playerHouseId) Tile_RevealRadius(Tile_PackedToCentre(t), 2);
    }

    House *h = House_PoolGet(houseId);
    // Raised ahead of the power recount. Structure_HouseOwnedTypes below counts again from zero,
    // so the windtrap is not counted twice.
    if (s->o.type == STRUCTURE_WINDTRAP) h->windtrapCount++;
    if (g_loadInProgress == 0) House_RecountPower(houseId);

    // Needs the position and the cleared isNotOnMap flag set above, as it does nothing for a
    // building off the map.
    Structure_RefreshAnimation(s);
    h->ownedTypes = Structure_HouseOwnedTypes(houseId);
    return true;
}

// The tile must be a wall or a remnant: any other ground would be given a wall sprite. With
// recurse the four neighbours are reshaped too, but they do not pass it on. Returns true only if
// this tile's own sprite changed.
bool Structure_UpdateWallTile(PackedTile tile, bool recurse)
{
    if (tile & 0xF000) return false;
    static constexpr int neighbours[4] = {-64, 1, 64, -1};
    bool remnant = Map_TerrainTypeAt(tile) == TERRAIN_WALL_REMNANT;
    uint8_t index = 0;
    for (int i = 0; i < 4; i++) {
        PackedTile n = Structure_OffsetTile(tile, neighbours[i]);
        if (n == 0xFFFF) continue;
        uint8_t terrain = Map_TerrainTypeAt(n);
        if (recurse && terrain == TERRAIN_WALL) Structure_UpdateWallTile(n, false);
        // A remnant keeps its look and serves only to have its neighbours reshaped.
        if (remnant) continue;
        // A wall to the north and a remnant to the east give 1 + 2 + 32 = 35, which selects shape
        // 20.
        if (terrain == TERRAIN_WALL) index = static_cast<uint8_t>(index | (1 << i));
        else if (terrain == TERRAIN_WALL_REMNANT) index = static_cast<uint8_t>(index | (1 << i) | (1 << (i + 4)));
    }
    if (remnant) return false;

    uint16_t sprite = static_cast<uint16_t>((g_tileIdWallBase + 1 + s_wallShapes[index]) & 0x1FF);
    MapTile &cell = g_mapTiles[tile];
    if (cell.groundTileId == sprite) return false;
    cell.groundTileId = sprite;
    g_terrainCopy[tile] |= 0x8000;
    Map_InvalidateTile(tile, 0, false);
    return true;
}

// Writes the building into its map cells and restarts its tile animation for the current state.
// Call it after changing state or frameOffset.
void Structure_RefreshAnimation(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || !s->o.flags.used || s->o.flags.isNotOnMap) return;
    uint16_t layout = info->layout;
    uint8_t count = g_footprintTileCount[layout];
    PackedTile tile = Structure_Tile(s);

    for (uint8_t i = 0; i < count; i++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[layout][i]);
        if (t == 0xFFFF) continue;
        uint16_t entry = 0;
        // The first count entries of the icon group are skipped: a four-tile building uses entries
        // 4 to 7.
        Sprites_TileGroupEntry(info->iconGroup, static_cast<uint16_t>(count + i), &entry);
        MapTile &cell = g_mapTiles[t];
        cell.houseId = s->o.houseId & 7;
        cell.hasStructure = 1;
        // Stored plus one so that 0 can mean no record. Structure_AtPackedTile takes the one off
        // again.
        cell.index = static_cast<uint8_t>(s->o.index + 1);
        cell.groundTileId = (s->frameOffset + entry) & 0x1FF;
        if (Sprites_IsClearTile(cell.overlayTileId)) cell.overlayTileId = 0;
        Map_InvalidateTile(t, 0, false);
    }
    s->o.flags.redrawAir = 1;

    const uint16_t *program = nullptr;
    if (s->state < 0) {
        program = g_structureAnimScripts[1];
    } else {
        // States above 2 share the third row. A row of 29 or more selects no script and leaves the
        // program null.
        uint8_t row = info->animRows[s->state < 2 ? s->state : 2];
        if (row < 29) program = g_structureAnimScripts[row];
    }
    TileAnimation_Start(program, s->o.position, layout, s->o.houseId, info->iconGroup);
}

void Structure_ChangeState(Structure *s, int16_t state)
{
    if (s == nullptr) return;
    s->state = state;
    Structure_RefreshAnimation(s);
}

void Structure_UncoverAround(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || s->o.houseId != g_playerHouseId) return;
    WorldPos p = s->o.position;
    if (g_enhancedRules) {
        // Moves half a tile for each tile beyond the first: a width of 3 gives 2 * 128 = 256, one
        // whole tile, to the middle column.
        p.x = static_cast<uint16_t>(p.x + (g_footprintSize[info->layout][0] - 1) * 128);
        p.y = static_cast<uint16_t>(p.y + (g_footprintSize[info->layout][1] - 1) * 128);
    }
    Tile_RevealRadius(p, info->o.fogRadius);
}

// Walks the ring from a random entry. Without nearSpice the first free tile wins, otherwise all 16
// entries are compared by distance to the spice found.
PackedTile Structure_FindFreeTileAround(Structure *s, bool nearSpice)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return 0;
    PackedTile tile = Structure_Tile(s);
    PackedTile spice = nearSpice ? Map_FindNearestSpice(tile, 10) : 0;
    uint8_t start = Random_ShiftByte() & 15;

    PackedTile best = 0;
    uint16_t bestDistance = 0xFFFF;
    for (uint8_t k = 0; k < 16; k++) {
        int16_t offset = g_footprintRing[info->layout][(start + k) & 15];
        // Unused ring entries are 0. With a random start they may come before used ones, so they
        // are skipped and do not end the search.
        if (offset == 0) continue;
        PackedTile t = Structure_OffsetTile(tile, offset);
        if (t == 0xFFFF || !Map_IsPlayableTile(t)) continue;
        uint8_t terrain = Map_TerrainTypeAt(t);
        if (terrain == 6 || terrain == 7 || terrain == TERRAIN_WALL) continue;
        if (g_mapTiles[t].hasUnit || g_mapTiles[t].hasStructure) continue;
        if (!nearSpice) return t;
        uint16_t d = Tile_PackedDistance(t, spice);
        // On equal distances the tile met first stays, so the random start decides ties.
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

int8_t Structure_TypeFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < STRUCTURE_MAX; i++) {
        const char *typeName = g_structureTypeInfo[i].o.name;
        if (typeName != nullptr && strcasecmp(typeName, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}

Structure *Structure_AtPackedTile(PackedTile tile)
{
    if (tile & 0xF000) return nullptr;
    const MapTile &cell = g_mapTiles[tile];
    // Scenario and saved-game cells may name no record at all.
    if (!cell.hasStructure || cell.index == 0 || cell.index > STRUCTURE_POOL_SIZE) return nullptr;
    return &s_structures[cell.index - 1];
}

// Not meant for a construction yard, whose linkedIndex names another structure, as
// Structure_BeginDestruction shows.
Unit *Structure_LinkedUnit(Structure *s)
{
    if (s == nullptr || s->o.linkedIndex == 0xFF || s->o.linkedIndex >= UNIT_POOL_SIZE) return nullptr;
    return Unit_PoolGet(s->o.linkedIndex);
}

// Returns one bit per type standing on the map, type 3 being 0x08, and recounts the house's
// windtraps on the way. Callers store the mask themselves.
uint32_t Structure_HouseOwnedTypes(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return 0;
    House *h = House_PoolGet(houseId);
    h->windtrapCount = 0;
    uint32_t mask = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        // During a load the pool walk also yields buildings not yet placed, so they are dropped
        // here.
        if (s->o.flags.isNotOnMap || s->o.type >= STRUCTURE_MAX) continue;
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        mask |= 1u << s->o.type;
        if (s->o.type == STRUCTURE_WINDTRAP) h->windtrapCount++;
    }
    return mask;
}
