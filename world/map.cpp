/*
 * Holds the 64 by 64 map, tells what lies on a tile, lifts the fog, notes what has to be redrawn
 * and picks tiles for arriving units. A tile number is y * 64 + x, so numbers above 4095 lie off
 * the map. Revealing a tile starts a chain: it is queued for the minimap, its own fog and that of
 * its four neighbours are chosen again, and the tiles affected are marked for redrawing if they
 * are in view. The marks gather in shared bit arrays and counters, which this code only adds to.
 */
#include "world/map.h"

#include "frame/game.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "world/object.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

MapTile g_mapTiles[4096];
uint16_t g_terrainCopy[4096];
uint8_t g_redrawTileBits[512];
uint8_t g_redrawAreaBits[512];
uint8_t g_selectionBits[512];
uint8_t g_minimapDirtyBits[512];
uint16_t g_redrawTileCount;
uint8_t g_redrawSelectionFrame;
uint16_t g_minimapDirtyList[MAP_MINIMAP_LIST_SIZE];
uint16_t g_minimapDirtyCount;

static const MapPlayArea s_playAreaByScale[3] = {
    {1, 1, 62, 62},
    {16, 16, 32, 32},
    {21, 21, 21, 21},
};

static const uint8_t s_terrainBySprite[81] = {
    0, 1, 1, 1, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    9,
};

// The arrival search gives up after this many choices: a free candidate is
// found long before unless (nearly) every candidate is taken.
static const int s_pickAttempts = 1000;

// Bit n lies in byte n / 8: tile 197 is bit 5 of byte 24. The arrays have 512 bytes, so n must be
// below 4096.
static bool Bit_Test(const uint8_t *bits, uint16_t n)
{
    return (bits[n >> 3] >> (n & 7)) & 1;
}

static void Bit_Set(uint8_t *bits, uint16_t n)
{
    bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] | (1 << (n & 7)));
}

static uint16_t Map_Scale()
{
    // A scale outside the table is read as 0, which keeps the row index valid.
    return g_scenario.mapScale <= 2 ? g_scenario.mapScale : 0;
}

MapPlayArea Map_PlayArea()
{
    return s_playAreaByScale[Map_Scale()];
}

bool Map_InPlayBounds(PackedTile tile)
{
    MapPlayArea r = Map_PlayArea();
    unsigned x = tile & 0x3F, y = tile >> 6;
    // The far edge is excluded: scale 1 covers 16 to 47 both ways.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

bool Map_IsPlayableTile(PackedTile tile)
{
    if (tile & 0xC000) return false;
    return Map_InPlayBounds(tile);
}

bool Map_IsTileUncovered(PackedTile tile)
{
    if (tile & 0xF000) return false;
    // An unveiled tile still counts as covered while its overlay is not clear.
    return g_mapTiles[tile].isUnveiled && Sprites_IsClearTile(g_mapTiles[tile].overlayTileId);
}

bool Map_IsTileShown(PackedTile tile)
{
    return g_debugScenario != 0 || Map_IsTileUncovered(tile);
}

uint8_t Map_TerrainTypeAt(PackedTile tile)
{
    // No tile: plain rock, which nothing may build on or harvest.
    if (tile & 0xF000) return 4;
    const MapTile &cell = g_mapTiles[tile];
    uint16_t ground = cell.groundTileId;
    // The first match decides, so the order matters: special ground tiles, then the wall remnant's
    // overlay, then the structure flag, and the sprite table last.
    if (ground == g_tileIdSlab) return TERRAIN_SLAB;
    if (ground == g_tileIdBloom || ground == g_tileIdBloom + 1) return TERRAIN_BLOOM;
    // The base itself is not a wall here; base + 1 to base + 74 are.
    if (ground > g_tileIdWallBase && ground < g_tileIdWallBase + 75) return TERRAIN_WALL;
    if (cell.overlayTileId == g_tileIdWallBase) return TERRAIN_WALL_REMNANT;
    if (cell.hasStructure) return TERRAIN_STRUCTURE;
    unsigned entry = static_cast<unsigned>(ground - g_tileIdTerrainBase);
    if (ground >= g_tileIdTerrainBase && entry < 81) return s_terrainBySprite[entry];
    return 4;
}

// The unit recorded on the tile; Object_AtTile has checked the cell's index.
static Unit *Map_UnitOnTile(PackedTile tile)
{
    if (Object_AtTile(tile) == nullptr || !g_mapTiles[tile].hasUnit) return nullptr;
    // The cell stores the slot plus one: 12 means slot 11.
    return Unit_PoolGet(static_cast<uint16_t>(g_mapTiles[tile].index - 1));
}

// Entry of a tile group; 0 when the group map has no such entry.
static uint16_t Map_GroupTile(uint16_t group, uint16_t entry)
{
    uint16_t tile = 0;
    Sprites_TileGroupEntry(group, entry, &tile);
    return tile;
}

bool Map_RevealTile(PackedTile tile, uint8_t houseId)
{
    if (houseId != g_playerHouseId || (tile & 0xF000)) return false;
    MapTile &cell = g_mapTiles[tile];
    if (cell.isUnveiled && Sprites_IsClearTile(cell.overlayTileId)) return false;

    // Has to be set before the fog is redone below, since each of those five tiles reads this
    // flag, as its own or as a neighbour's.
    cell.isUnveiled = 1;
    Map_QueueMinimapTile(tile);
    if (Unit *u = Map_UnitOnTile(tile)) {
        Unit_MarkSeenByHouse(u, houseId);
    } else if (Object *o = Object_AtTile(tile)) {
        o->seenByHouses = static_cast<uint8_t>(o->seenByHouses | (1 << houseId));
        if (houseId == HOUSE_CALDARIS) o->seenByHouses |= 1 << HOUSE_SULARI;
    }

    // The neighbours' fog edges depend on this tile too. A step below 0 or past 4095 gives a
    // number that Map_RetileFog ignores.
    Map_RetileFog(tile);
    Map_RetileFog(static_cast<PackedTile>(tile + 1));
    Map_RetileFog(static_cast<PackedTile>(tile - 1));
    Map_RetileFog(static_cast<PackedTile>(tile - 64));
    Map_RetileFog(static_cast<PackedTile>(tile + 64));
    return true;
}

// Chooses the fog overlay by which of the four neighbours are still veiled: bit 0 stands for the
// tile above, then come right, below and left. With those above and left veiled the mask is 1 + 8
// = 9, so entry 9 of group 7 is used. With all four veiled the tile looks like a veiled one.
void Map_RetileFog(PackedTile tile)
{
    if (tile & 0xF000) return;
    MapTile &cell = g_mapTiles[tile];
    uint16_t overlay;
    if (!cell.isUnveiled) {
        overlay = Map_GroupTile(7, 15);
    } else {
        // A clear tile is left clear; only during a load is its overlay worked out anew.
        if (Sprites_IsClearTile(cell.overlayTileId) && g_loadInProgress == 0) return;
        static const int offsets[4] = {-64, 1, 64, -1};
        uint16_t mask = 0;
        for (int i = 0; i < 4; i++) {
            int n = tile + offsets[i];
            if (n < 0 || n > 4095 || !g_mapTiles[n].isUnveiled) mask = static_cast<uint16_t>(mask | (1 << i));
        }
        if (mask == 0) {
            overlay = 0;
        } else if (mask == 15) {
            overlay = Map_GroupTile(7, 15);
        } else {
            if (Unit *u = Map_UnitOnTile(tile)) Unit_MarkSeenByHouse(u, static_cast<uint8_t>(g_playerHouseId));
            overlay = Map_GroupTile(7, mask);
        }
    }
    cell.overlayTileId = overlay & 0x7F;
    Map_InvalidateTile(tile, 0, false);
}

// Modes 1 to 3 mark the single tile. Any other mode also marks the eight tiles around it, and asks
// for the selection frame to be redrawn if one of the nine is in the selection. Without force,
// tiles outside the 15 by 10 view are left out.
void Map_InvalidateTile(PackedTile tile, uint8_t mode, bool force)
{
    if (tile & 0xF000) return;
    if (!force) {
        int left = g_tacticalPos & 0x3F, top = g_tacticalPos >> 6;
        int x = tile & 0x3F, y = tile >> 6;
        if (x < left || x >= left + 15 || y < top || y >= top + 10) return;
    }
    if (mode >= 1 && mode <= 3) {
        Bit_Set(g_redrawTileBits, tile);
        return;
    }
    // This bit means that the tiles around are marked already, so the tile is not counted again.
    if (Bit_Test(g_redrawAreaBits, tile)) return;
    g_redrawTileCount++;
    static const int offsets[9] = {-64, -63, 1, 65, 64, 63, -1, -65, 0};
    for (int offset : offsets) {
        // The mask keeps neighbours of border tiles within the bit arrays, where they may wrap to
        // the opposite side of the map.
        uint16_t n = static_cast<uint16_t>((tile + offset) & 0xFFF);
        Bit_Set(g_redrawTileBits, n);
        if (Bit_Test(g_selectionBits, n)) g_redrawSelectionFrame = 1;
    }
    Bit_Set(g_redrawAreaBits, tile);
}

static void Map_VisitTile(PackedTile tile, Unit *unit, uint8_t mode)
{
    Bit_Set(g_redrawTileBits, tile);
    g_redrawTileCount++;
    switch (mode) {
    case 0: Map_InvalidateTile(tile, 0, false); break;
    case 1: Map_InvalidateTile(tile, 3, false); break;
    case 2: if (unit != nullptr) Unit_ClearTileOccupancy(unit, tile); break;
    case 3: if (unit != nullptr) Unit_RevealTile(unit, tile); break;
    default: break;
    }
}

void Map_VisitAreaTiles(uint16_t size, WorldPos pos, Unit *unit, uint8_t mode)
{
    if (size == 0 || (pos.x == 0 && pos.y == 0)) return;

    // Above 32 the exact size no longer matters: the area is 5 by 5 tiles around the position, cut
    // off at the map's borders.
    if (size > 32) {
        int cx = pos.x >> 8, cy = pos.y >> 8;
        for (int y = cy - 2; y <= cy + 2; y++) {
            for (int x = cx - 2; x <= cx + 2; x++) {
                if (x < 0 || x > 63 || y < 0 || y > 63) continue;
                Map_VisitTile(static_cast<PackedTile>(y * 64 + x), unit, mode);
            }
        }
        return;
    }

    // Smaller areas are probed at points of a square with side d, whose corner lies h left of and
    // above the position. At size 16 the corners are 240 apart, less than a tile's 256, so four
    // points find every tile touched. At size 24 they are 368 apart and can straddle a whole tile,
    // so middle points are added at m = 176.
    uint16_t d = size <= 16 ? 240 : static_cast<uint16_t>(16 * (size - 1));
    uint16_t h = size <= 16 ? 128 : static_cast<uint16_t>(128 + 8 * (size - 16));
    uint16_t m = static_cast<uint16_t>((d / 2) & ~15u);
    const uint16_t points[9][2] = {{0, 0}, {0, d}, {d, 0}, {d, d}, {m, 0}, {m, d}, {0, m}, {d, m}, {m, m}};
    int count = d >= 256 ? 9 : 4;
    uint16_t last = 0xFFFF;
    for (int i = 0; i < count; i++) {
        // The corner may lie left of or above the map: the components wrap.
        uint16_t px = static_cast<uint16_t>(pos.x - h + points[i][0]);
        uint16_t py = static_cast<uint16_t>(pos.y - h + points[i][1]);
        if ((px >> 8) > 63 || (py >> 8) > 63) continue;
        PackedTile tile = static_cast<PackedTile>((py >> 8) * 64 + (px >> 8));
        // Only a repeat of the tile just before is dropped, so one tile can still be visited more
        // than once.
        if (tile == last) continue;
        last = tile;
        Map_VisitTile(tile, unit, mode);
    }
}

void Map_QueueMinimapTile(PackedTile tile)
{
    if (tile & 0xF000) return;
    Bit_Set(g_minimapDirtyBits, tile);
    // When the list is full, the tile is recorded in the bits alone.
    if (g_minimapDirtyCount < MAP_MINIMAP_LIST_SIZE) g_minimapDirtyList[g_minimapDirtyCount++] = tile;
}

// The house whose base ENEMYBASE uses: that of the first structure of another
// house, walls and slabs aside.
static uint8_t Map_EnemyBaseHouse(uint8_t houseId)
{
    PoolFilter filter{0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        if (s->o.houseId != houseId) return s->o.houseId;
    }
    return houseId;
}

static PackedTile Map_RandomAirTile(MapPlayArea r)
{
    // y is drawn first.
    int y = r.y + Random_LcgRange(0, r.height);
    int x = r.x + Random_LcgRange(0, r.width);
    return static_cast<PackedTile>(y * 64 + x);
}

static PackedTile Map_BaseTile(uint8_t houseId, MapPlayArea r)
{
    PoolFilter filter{houseId, 0xFFFF, 0xFFFF};
    const Object *base = nullptr;
    if (Structure *s = Structure_PoolFindNext(&filter)) {
        base = &s->o;
    } else {
        // The structure search has used up the filter, so the unit search needs a fresh one.
        filter = PoolFilter{houseId, 0xFFFF, 0xFFFF};
        if (Unit *u = Unit_PoolFindNext(&filter)) base = &u->o;
    }
    if (base == nullptr) return Map_RandomAirTile(r);
    return Tile_PackedFromPos(Tile_ScatterRandom(base->position, 120, true));
}

PackedTile Map_PickLocationTile(uint16_t location, uint8_t houseId)
{
    if (location >= LOCATION_MAX) return 0;
    MapPlayArea r = Map_PlayArea();
    // At scale 0 the north and south rows are 2 and 62, within the play area. At scale 1 they are
    // 14 and 50, outside its 16 to 47, so arrivals start beyond its border.
    int inset = Map_Scale() == 0 ? 1 : -2;
    uint8_t house = location == LOCATION_ENEMYBASE ? Map_EnemyBaseHouse(houseId) : houseId;
    int viewLeft = g_tacticalPos & 0x3F, viewTop = g_tacticalPos >> 6;

    for (int attempt = 0; attempt < s_pickAttempts; attempt++) {
        int x = 0, y = 0;
        switch (location) {
        case LOCATION_NORTH:
        case LOCATION_SOUTH:
            y = location == LOCATION_NORTH ? r.y + inset : r.y + r.height - inset;
            x = r.x + Random_LcgRange(0, static_cast<uint16_t>(r.width - 2));
            break;
        case LOCATION_EAST:
        case LOCATION_WEST:
            x = location == LOCATION_WEST ? r.x + inset : r.x + r.width - inset;
            y = r.y + Random_LcgRange(0, static_cast<uint16_t>(r.height - 2));
            break;
        case LOCATION_VISIBLE:
            y = viewTop + Random_LcgRange(0, 9);
            x = viewLeft + Random_LcgRange(0, 14);
            break;
        default:
            break;
        }
        PackedTile tile = static_cast<PackedTile>(y * 64 + x);
        if (location == LOCATION_AIR) tile = Map_RandomAirTile(r);
        if (location >= LOCATION_ENEMYBASE) tile = Map_BaseTile(house, r);
        bool mustBePlayable = location >= LOCATION_AIR;
        // From LOCATION_AIR on, a tile outside the play area is drawn again if the house is the
        // player's; other houses may get one.
        if (mustBePlayable && house == g_playerHouseId && !Map_IsPlayableTile(tile)) continue;
        tile &= 0xFFF;
        // Tile 0 means that no place was found, so it is not handed out as one.
        if (tile == 0 || Object_AtTile(tile) != nullptr) continue;
        return tile;
    }
    return 0;
}
