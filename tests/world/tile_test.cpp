/*
 * Checks the map's position arithmetic: conversion between packed tile numbers and 16-bit world
 * coordinates with 256 units to a tile, then distances, bearings, steps, random scatter and
 * unveiling. The arithmetic is compared with tables of worked values, many of them offsets from
 * one mid-map position so that they stay clear of the wrap at 0. The scatter tests seed the shift
 * generator right before the call, because the result depends on which bytes are drawn and in what
 * order. The reveal tests share the global map, so they run on a fresh world and set the player's
 * house before they count unveiled tiles.
 */
#include "frame/game.h"
#include "tests/world/fresh_world.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/tile.h"

#include <gtest/gtest.h>

static const WorldPos kMid{0x2000, 0x2000};

// The sum is made in int and then cut to 16 bits, so a negative offset works: 0x2000 - 64 gives
// 0x1FC0. Past 0 or 0xFFFF it wraps without notice.
static WorldPos Offset(WorldPos p, int dx, int dy)
{
    return WorldPos{static_cast<uint16_t>(p.x + dx), static_cast<uint16_t>(p.y + dy)};
}

TEST(TileEncoding, PackedAndWorldPositionsConvert) {
    EXPECT_EQ(Tile_PackedToCentre(0), (WorldPos{0x80, 0x80}));
    // 65 * 63 is 4095, or 63 * 64 + 63: the last tile. Its centre is 63 * 256 + 128 = 0x3F80 on
    // both axes.
    EXPECT_EQ(Tile_PackedToCentre(65 * 63), (WorldPos{0x3F80, 0x3F80}));
    EXPECT_EQ(Tile_PackedFromPos(WorldPos{0x1234, 0x0A10}), 10 * 64 + 0x12);
    // x exactly 0x4000 lies on column 0 again.
    EXPECT_EQ(Tile_PackedFromPos(WorldPos{0x4000, 0x0100}), 64);
    // The high byte, the tile, stays and the low byte becomes 0x80, from either half of the tile.
    EXPECT_EQ(Tile_SnapToCentre(WorldPos{0x12FF, 0x0A01}), (WorldPos{0x1280, 0x0A80}));
    // Each axis wraps by itself: 0xFFF0 + 0x0020 leaves 0x0010 in x and carries nothing into y.
    EXPECT_EQ(Tile_AddOffset(WorldPos{0xFFF0, 0x0010}, WorldPos{0x0020, 0x0100}), (WorldPos{0x0010, 0x0110}));
}

TEST(TileDistance, IsMaxPlusHalfMin) {
    struct Case { int dx, dy; uint16_t distance, rounded; };
    // The rounded column fits (distance + 128) / 256: 350 gives 478 / 256 = 1, and 384 gives
    // exactly 512 / 256 = 2.
    const Case cases[] = {
        {0, 0, 0, 0},
        {300, 100, 350, 1},
        {-100, -300, 350, 1},
        {256, 256, 384, 2},        // one diagonal tile rounds up
        {512, 256, 640, 3},
        {255, 1, 255, 1},
    };
    for (const Case &c : cases) {
        WorldPos b = Offset(kMid, c.dx, c.dy);
        EXPECT_EQ(Tile_Distance(kMid, b), c.distance) << c.dx << "," << c.dy;
        EXPECT_EQ(Tile_DistanceRounded(kMid, b), c.rounded) << c.dx << "," << c.dy;
    }
    // Whole tiles between centres: max + floor(min / 2).
    EXPECT_EQ(Tile_PackedDistance(0, 64 * 3 + 5), 6);
    EXPECT_EQ(Tile_PackedDistance(64 * 3 + 5, 0), 6);
    // An off-map position wraps the u16 result instead of growing it.
    EXPECT_EQ(Tile_Distance(WorldPos{0, 0}, WorldPos{0xFFFF, 0xFFFF}), static_cast<uint16_t>(0xFFFF + 0x7FFF));
}

TEST(TileBearing, CoversQuartersAxesAndHalving) {
    struct Case { int dx, dy; uint8_t bearing; };
    // Bearings run clockwise in 256 steps from north, and y grows southward, so a negative dy
    // points north. In the halved case 4092 and 3909 become 2046 and 1954, and 2046 * 256 / 1954
    // is 268, the last tangent entry; with 1955 it is 267.
    const Case cases[] = {
        {0, 0, 64},          // a position to itself
        {-1, -100, 0},       // straight north but just west: 0, not 256
        {0, -256, 0}, {256, 0, 64}, {0, 256, 128}, {-256, 0, 192},
        {256, -256, 32}, {256, 256, 96}, {-256, 256, 160}, {-256, -256, 224},
        {100, -1000, 5}, {1000, 100, 69},
        // |dx| + |dy| above 8000 is halved: the ratio then just reaches the last threshold.
        {4092, -3909, 33},
        {2046, -1955, 32},   // same direction below the limit, unhalved
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tile_Bearing(kMid, Offset(kMid, c.dx, c.dy)), c.bearing) << c.dx << "," << c.dy;
}

TEST(TileBearing, EightWayBetweenTiles) {
    const PackedTile from = 32 * 64 + 32;
    struct Case { int dx, dy; uint8_t bearing; };
    const Case cases[] = {
        {0, 0, 32},
        {2, -1, 32}, {3, -1, 64},          // twice the smaller below the larger: straight
        {1, -2, 32}, {1, -3, 0},
        {2, 1, 96}, {3, 1, 64}, {1, 3, 128}, {1, 2, 96},
        {-2, 1, 160}, {-3, 1, 192}, {-1, 3, 128},
        {-2, -1, 224}, {-3, -1, 192}, {-1, -3, 0}, {-1, -2, 224},
    };
    // The offset is folded into one packed number, so a case must not cross a column edge; from
    // (32, 32) none does.
    for (const Case &c : cases)
        EXPECT_EQ(Tile_PackedBearing8(from, static_cast<PackedTile>(from + c.dy * 64 + c.dx)), c.bearing) << c.dx << "," << c.dy;
}

TEST(TileOrientation, SectorsWrapAroundNorth) {
    struct Case { uint8_t o, eight, sixteen; };
    // Sectors are centred on their direction: adding half a sector first gives (239 + 16) / 32 =
    // 7, while 240 reaches 8 and wraps to 0. With sixteen sectors the wrap starts at 248.
    const Case cases[] = {{0, 0, 0}, {15, 0, 1}, {16, 1, 1}, {224, 7, 14}, {239, 7, 15}, {240, 0, 15}, {248, 0, 0}, {255, 0, 0}, {64, 2, 4}, {128, 4, 8}};
    for (const Case &c : cases) {
        EXPECT_EQ(Tile_OrientationTo8(c.o), c.eight) << int(c.o);
        EXPECT_EQ(Tile_OrientationTo16(c.o), c.sixteen) << int(c.o);
    }
}

TEST(TileTables, SpotValues) {
    EXPECT_EQ(g_tileCosine[0], 127);
    EXPECT_EQ(g_tileCosine[64], 0);
    EXPECT_EQ(g_tileCosine[128], -126);
    EXPECT_EQ(g_tileCosine[108], -111);
    EXPECT_EQ(g_tileCosine[230], 101);
    EXPECT_EQ(g_tileCosine[236], 111);
    EXPECT_EQ(g_tileCosine[192], 0);
    EXPECT_EQ(g_tileSine[64], 127);
    EXPECT_EQ(g_tileSine[0], 0);
    EXPECT_EQ(g_tileSine[192], -126);
    EXPECT_EQ(g_tileTangent[0], 16383u);
    EXPECT_EQ(g_tileTangent[31], 268u);
    // The mask keeps the index in range for the first quarter: i = 0 reads cosine entry 192.
    for (int i = 0; i < 256; i++) EXPECT_EQ(g_tileSine[i], g_tileCosine[(i - 64) & 0xFF]) << i;
}

TEST(TileStep, ByBearingRoundsHalvesAwayFromZero) {
    EXPECT_EQ(Tile_StepByBearing(kMid, 77, 0), kMid);
    // Distances above 255 count as 255, which also bounds one step to 127 * 255 / 128 = 253 units
    // along an axis.
    EXPECT_EQ(Tile_StepByBearing(kMid, 77, 1000), Tile_StepByBearing(kMid, 77, 255));
    EXPECT_EQ(Tile_StepByBearing(kMid, 0, 64), Offset(kMid, 0, -64));     // 63.5 -> 64
    EXPECT_EQ(Tile_StepByBearing(kMid, 128, 32), Offset(kMid, 0, 32));    // -31.5 -> -32
    EXPECT_EQ(Tile_StepByBearing(kMid, 64, 64), Offset(kMid, 64, 0));
    EXPECT_EQ(Tile_StepByBearing(kMid, 192, 32), Offset(kMid, -32, 0));
    EXPECT_EQ(Tile_StepByBearing(kMid, 0, 1), Offset(kMid, 0, -1));       // 0.99 -> 1
    EXPECT_EQ(Tile_StepByBearing(kMid, 32, 255), Offset(kMid, 177, -177));
    // No range check: a step off the map wraps.
    EXPECT_EQ(Tile_StepByBearing(WorldPos{0x2000, 0x0010}, 0, 255), (WorldPos{0x2000, static_cast<uint16_t>(0x0010 - 253)}));
}

TEST(TileStep, OneTileStaysOnTheMap) {
    const WorldPos p{0x1080, 0x1080};
    EXPECT_EQ(Tile_StepOneTile(p, 96), (WorldPos{0x1180, 0x1180}));
    EXPECT_EQ(Tile_StepOneTile(p, 250), (WorldPos{0x1080, 0x0F80}));   // sector 0 by wrap-around
    EXPECT_EQ(Tile_StepOneTile(p, 200), (WorldPos{0x0F80, 0x1080}));
    EXPECT_EQ(Tile_StepOneTile(WorldPos{0x1080, 0x0080}, 0), (WorldPos{0x1080, 0x0080}));
    EXPECT_EQ(Tile_StepOneTile(WorldPos{0x3F80, 0x1080}, 64), (WorldPos{0x3F80, 0x1080}));
    EXPECT_EQ(Tile_StepOneTile(WorldPos{0x0080, 0x1080}, 192), (WorldPos{0x0080, 0x1080}));
    // The limit is inclusive: 0x3F00 + 0x100 passes, while 0x3F80 + 0x100 = 0x4080 above returns
    // the input.
    EXPECT_EQ(Tile_StepOneTile(WorldPos{0x3F00, 0x1080}, 64), (WorldPos{0x4000, 0x1080}));   // 0x4000 itself is allowed
}

TEST(TileScatter, DrawsDistanceThenOrientation) {
    Random_SeedShift(0x12344321);     // draws 0x96 (150) then 0x04
    // r = 150 halved to 75; o = 4: sine 12, cosine 126.
    EXPECT_EQ(Tile_ScatterRandom(kMid, 100, false), (WorldPos{0x2000 + 7 * 16, 0x2000 - 73 * 16}));
    // The first call used up two bytes, so the seed is set again to get the same scatter. The raw
    // result (0x2070, 0x1B70) is then snapped to its tile centre.
    Random_SeedShift(0x12344321);
    EXPECT_EQ(Tile_ScatterRandom(kMid, 100, true), (WorldPos{0x2080, 0x1B80}));
}

TEST(TileScatter, ZeroMaximumAndOffMapResultsKeepTheInput) {
    Random_SeedShift(0x12344321);
    const WorldPos odd{0x2011, 0x2022};
    // A maximum of 0 returns before the snap as well as before the draws, so the position stays
    // off-centre although centring was asked for.
    EXPECT_EQ(Tile_ScatterRandom(odd, 0, true), odd);
    EXPECT_EQ(Random_ShiftByte(), 0x96);      // nothing was drawn

    Random_SeedShift(0x12344321);
    const WorldPos top{0x2000, 0x0100};       // 73 sixteenths north leave the map
    EXPECT_EQ(Tile_ScatterRandom(top, 100, true), top);
}

static int CountUnveiled()
{
    int n = 0;
    // Summing works as a count because the flag is 0 or 1.
    for (const MapTile &t : g_mapTiles) n += t.isUnveiled;
    return n;
}

using TileReveal = FreshWorld;

TEST_F(TileReveal, RoundAreaForThePlayer) {
    g_playerHouseId = 1;
    const WorldPos centre = Tile_PackedToCentre(20 * 64 + 20);
    Tile_RevealRadius(centre, 0);
    EXPECT_EQ(CountUnveiled(), 1);
    EXPECT_TRUE(g_mapTiles[20 * 64 + 20].isUnveiled);

    Tile_RevealRadius(centre, 2);
    // The 13 are the tiles whose rounded distance is at most 2: a diagonal neighbour is 1.5 tiles
    // away and rounds to 2, but (1, 2) is 2.5 and rounds to 3. The tile opened before is among
    // them.
    EXPECT_EQ(CountUnveiled(), 13);
    EXPECT_TRUE(g_mapTiles[20 * 64 + 22].isUnveiled);
    EXPECT_TRUE(g_mapTiles[18 * 64 + 20].isUnveiled);
    EXPECT_FALSE(g_mapTiles[18 * 64 + 21].isUnveiled);
}

TEST_F(TileReveal, EdgesAndUnplayableCentres) {
    g_playerHouseId = 0;
    g_scenario.mapScale = 0;   // the largest play area: (1, 1) is its corner, whatever an earlier scenario chose
    Tile_RevealRadius(Tile_PackedToCentre(0), 3);          // tile (0, 0) is outside the play area
    EXPECT_EQ(CountUnveiled(), 0);

    Tile_RevealRadius(Tile_PackedToCentre(1 * 64 + 1), 2); // two of the 13 lie off the map
    EXPECT_EQ(CountUnveiled(), 11);
    // Just the centre has to be playable: tile (0, 0) is opened as a neighbour, though it was
    // refused as a centre above.
    EXPECT_TRUE(g_mapTiles[0].isUnveiled);
}

TEST_F(TileReveal, HugeRadiusCostsOneMap) {
    g_playerHouseId = 0;
    // The largest 16-bit radius must still end at the map's edges; a walk over the full radius
    // would show as a very long run, not as a wrong count.
    Tile_RevealRadius(kMid, 0xFFFF);
    EXPECT_EQ(CountUnveiled(), 4096);
}
