// The terrain generator. Scenarios and saved games store only the seed, so
// every constant, every draw of the shift register and its order, and each
// integer rounding here decide what a stored game looks like.
#include "world/map.h"

#include "gui/tiles.h"
#include "world/random.h"
#include "world/tables.h"

#include <algorithm>
#include <cstring>

static const int8_t s_offsets[21] = {0, -1, 1, -16, 16, -17, 17, -15, 15, -2, 2, -32, 32, -4, 4, -64, 64, -30, 30, -34, 34};

// Pairs of points (xa, ya, xb, yb) inside a 4 by 4 block whose midpoint gets
// their rounded mean. Odd blocks of a row use the other diagonal.
static const uint8_t s_midpointsEven[21][4] = {
    {0, 0, 4, 0}, {4, 0, 4, 4}, {0, 0, 0, 4}, {0, 4, 4, 4}, {0, 0, 0, 2}, {0, 2, 0, 4}, {0, 0, 2, 0},
    {2, 0, 4, 0}, {4, 0, 4, 2}, {4, 2, 4, 4}, {0, 4, 2, 4}, {2, 4, 4, 4}, {0, 0, 4, 4}, {2, 0, 2, 2},
    {0, 0, 2, 2}, {4, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 4, 2}, {2, 2, 0, 4}, {2, 2, 4, 4}, {2, 2, 2, 4},
};

// The register repeats within 2^24 draws, so a search for a spice tile that
// has not succeeded after this many pairs never would.
static const uint32_t s_spiceSearchLimit = 1u << 24;

static uint16_t Ground(int index)
{
    return g_mapTiles[index].groundTileId;
}

static void SetGround(int index, unsigned value)
{
    g_mapTiles[index].groundTileId = value & 0x1FF;
}

static bool SpiceAllowed(unsigned terrain)
{
    return terrain < TERRAIN_MAX && g_terrainTypeInfo[terrain].spiceAllowed != 0;
}

void Map_TerrainMidpoints()
{
    for (int y0 = 0; y0 < 64; y0 += 4) {
        for (int c = 1; c <= 16; c++) {
            int x0 = 4 * (c - 1);
            for (int e = 0; e < 21; e++) {
                int xa = s_midpointsEven[e][0], ya = s_midpointsEven[e][1];
                int xb = s_midpointsEven[e][2], yb = s_midpointsEven[e][3];
                if ((c & 1) && e == 12) xa = 4, xb = 0;
                // The targets use x unreduced: the last block of a row writes
                // into column 0 of later rows, which is part of every map.
                int pA = (y0 + ya) * 64 + x0 + xa;
                int pB = (y0 + yb) * 64 + x0 + xb;
                int target = (pA + pB) >> 1;
                if (target >= 4096) continue;
                int iA = (y0 + ya) * 64 + ((x0 + xa) & 63);
                int iB = (y0 + yb) * 64 + ((x0 + xb) & 63);
                unsigned a = iA < 4096 ? Ground(iA) : 0;
                unsigned b = iB < 4096 ? Ground(iB) : 0;
                SetGround(target, (a + b + 1) >> 1);
            }
        }
    }
}

void Map_TerrainSmooth()
{
    static uint16_t old[4096];
    for (int i = 0; i < 4096; i++) old[i] = Ground(i);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            unsigned own = old[y * 64 + x], sum = 0;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = x + dx, ny = y + dy;
                    sum += (nx < 0 || nx > 63 || ny < 0 || ny > 63) ? own : old[ny * 64 + nx];
                }
            }
            SetGround(y * 64 + x, sum / 9);
        }
    }
}

void Map_TerrainClassify(uint8_t drawT, uint8_t drawD)
{
    int t = std::clamp(drawT & 15, 8, 12);
    int d = drawD & 3;
    int u = d == 0 ? t - 3 : d - 1;
    for (int i = 0; i < 4096; i++) {
        int h = Ground(i);
        unsigned cls;
        if (h > t + 4) cls = 6;
        else if (h >= t) cls = 4;
        else if (h <= u) cls = 2;
        else cls = 0;
        SetGround(i, cls);
    }
}

void Map_DepositSpice(PackedTile tile)
{
    if (tile & 0xF000) return;
    unsigned cls = Ground(tile);
    if (cls == TERRAIN_SPICE) {
        SetGround(tile, TERRAIN_THICK_SPICE);
        cls = TERRAIN_THICK_SPICE;
    }
    if (cls != TERRAIN_THICK_SPICE) {
        if (SpiceAllowed(cls)) SetGround(tile, TERRAIN_SPICE);
        return;
    }
    uint32_t x = tile & 63, y = tile >> 6;
    for (uint32_t dy = static_cast<uint32_t>(-1); dy != 2; dy++) {
        for (uint32_t dx = static_cast<uint32_t>(-1); dx != 2; dx++) {
            // OR, not addition: x + dx = 64 lands in column 0 of row (y + dy) | 1.
            uint32_t n = (x + dx) | ((y + dy) << 6);
            if (n & ~0xFFFu) continue;
            unsigned neighbour = Ground(static_cast<int>(n));
            if (!SpiceAllowed(neighbour)) SetGround(tile, TERRAIN_SPICE);
            else if (neighbour != TERRAIN_THICK_SPICE) SetGround(static_cast<int>(n), TERRAIN_SPICE);
        }
    }
}

void Map_TerrainSpiceFields()
{
    unsigned fields = Random_ShiftByte() & 0x2F;
    // With no tile that may hold spice the search for a start never ends;
    // the fields are left out (no further draws), everything else stays.
    bool anySpiceTile = false;
    for (int i = 0; i < 4096 && !anySpiceTile; i++) anySpiceTile = SpiceAllowed(Ground(i));
    if (!anySpiceTile) return;

    for (unsigned f = 0; f < fields; f++) {
        PackedTile tile;
        uint32_t tries = 0;
        do {
            if (tries++ == s_spiceSearchLimit) return;
            uint8_t a = Random_ShiftByte();
            uint8_t b = Random_ShiftByte();
            tile = static_cast<PackedTile>((a & 63) * 64 + (b & 63));
        } while (!SpiceAllowed(Ground(tile)));

        unsigned deposits = Random_ShiftByte() & 0x1F;
        for (unsigned k = 0; k < deposits; k++) {
            uint16_t spread = Random_ShiftByte() & 63;
            WorldPos p = Tile_ScatterRandom(Tile_PackedToCentre(tile), spread, true);
            Map_DepositSpice(Tile_PackedFromPos(p));
        }
    }
}

void Map_TerrainEdges()
{
    static uint16_t old[4096];
    for (int i = 0; i < 4096; i++) old[i] = Ground(i);
    static const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            unsigned v = old[y * 64 + x], mask = 0;
            for (int i = 0; i < 4; i++) {
                int nx = x + steps[i][0], ny = y + steps[i][1];
                bool equal = true;
                if (nx >= 0 && nx <= 63 && ny >= 0 && ny <= 63) {
                    unsigned n = old[ny * 64 + nx];
                    equal = n == v || (v == 4 && n == 6) || (v == TERRAIN_SPICE && n == TERRAIN_THICK_SPICE);
                }
                if (equal) mask |= 1u << i;
            }
            unsigned entry;
            switch (v) {
            case 0: entry = 0; break;
            case 4: entry = mask + 1; break;
            case 2: entry = mask + 17; break;
            case 6: entry = mask + 33; break;
            case TERRAIN_SPICE: entry = mask + 49; break;
            case TERRAIN_THICK_SPICE: entry = mask + 65; break;
            default: entry = mask; break;
            }
            SetGround(y * 64 + x, entry);
        }
    }
}

void Map_TerrainFinish()
{
    for (int i = 0; i < 4096; i++) {
        uint16_t ground = 0;
        Sprites_TileGroupEntry(9, Ground(i), &ground);
        g_mapTiles[i] = MapTile{};
        g_mapTiles[i].groundTileId = ground & 0x1FF;
        g_mapTiles[i].overlayTileId = g_tileIdVeiled & 0x7F;
        g_terrainCopy[i] = g_mapTiles[i].groundTileId;
    }
}

void Map_GenerateTerrain(uint32_t seed)
{
    Random_SeedShift(seed);

    // Byte 272 is reachable by the clamped offsets but never reaches the map.
    uint8_t grid[273];
    for (int i = 0; i < 272; i++) {
        uint8_t r = Random_ShiftByte() & 15;
        grid[i] = r > 10 ? 10 : r;
    }
    grid[272] = 0;

    unsigned hills = Random_ShiftByte() & 15;
    for (unsigned n = 0; n <= hills; n++) {
        int base = Random_ShiftByte();
        for (int8_t o : s_offsets) {
            int i = std::clamp(base + o, 0, 272);
            grid[i] = static_cast<uint8_t>((grid[i] + Random_ShiftByte()) & 15);
        }
    }

    unsigned flats = Random_ShiftByte() & 3;
    for (unsigned n = 0; n <= flats; n++) {
        int base = Random_ShiftByte();
        for (int8_t o : s_offsets) {
            uint8_t r = Random_ShiftByte();
            int i = std::clamp(base + o, 0, 272);
            grid[i] = r & 3;
        }
    }

    for (int j = 0; j < 16; j++) {
        for (int i = 0; i < 16; i++) SetGround(4 * j * 64 + 4 * i, grid[16 * j + i]);
    }
    Map_TerrainMidpoints();
    Map_TerrainSmooth();
    uint8_t drawT = Random_ShiftByte();
    uint8_t drawD = Random_ShiftByte();
    Map_TerrainClassify(drawT, drawD);
    Map_TerrainSpiceFields();
    Map_TerrainEdges();
    Map_TerrainFinish();
}
