#include "gui/tiles.h"
#include "tools/map_fixtures.h"
#include "world/map.h"
#include "world/random.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

static int Idx(int x, int y)
{
    return y * 64 + x;
}

static void FillGround(unsigned value)
{
    for (MapTile &cell : g_mapTiles) cell.groundTileId = value & 0x1FF;
}

static unsigned G(int x, int y)
{
    return g_mapTiles[Idx(x, y)].groundTileId;
}

struct Cell { int x, y; unsigned ground; };

static void ExpectCells(std::initializer_list<Cell> cells)
{
    for (const Cell &c : cells) EXPECT_EQ(G(c.x, c.y), c.ground) << c.x << "," << c.y;
}

static std::vector<uint16_t> Grounds()
{
    std::vector<uint16_t> out;
    for (const MapTile &cell : g_mapTiles) out.push_back(static_cast<uint16_t>(cell.groundTileId));
    return out;
}

TEST(TerrainSteps, MidpointsWrapTheLastBlockIntoColumnZeroOfLaterRows) {
    // One raised seed point at (0, 4); everything else 0.
    FillGround(0);
    g_mapTiles[Idx(0, 4)].groundTileId = 8;
    Map_TerrainMidpoints();
    // Block 1 of row 0 gives column 0 the values 0 2 4 6 8; then the last
    // block of the row (x reaching 64) rewrites (0,2), (0,3) and the seed
    // point (0,4) itself before block row 4 reads it.
    const unsigned column0[] = {0, 2, 2, 4, 5, 4, 4, 3, 2};
    for (int y = 0; y < 9; y++) EXPECT_EQ(G(0, y), column0[y]) << "row " << y;
}

TEST(TerrainSteps, MidpointsReadZeroBelowTheMap) {
    FillGround(0);
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4) g_mapTiles[Idx(x, y)].groundTileId = 8;
    Map_TerrainMidpoints();
    for (int y = 0; y <= 60; y++) ASSERT_EQ(G(9, y), 8u) << y;
    // Under row 60 the points of row 64 read as 0, and column 0 is rewritten
    // from the last block of the row.
    ExpectCells({{8, 61, 6}, {8, 62, 4}, {8, 63, 2}, {0, 61, 6}, {0, 62, 6}, {0, 63, 4}});
}

TEST(TerrainSteps, SmoothingReadsOldValuesAndCountsOutsideAsTheTileItself) {
    FillGround(0);
    g_mapTiles[Idx(0, 0)].groundTileId = 9;
    g_mapTiles[Idx(30, 30)].groundTileId = 9;
    g_mapTiles[Idx(63, 40)].groundTileId = 8;
    Map_TerrainSmooth();
    // (0,0): 9 itself and 5 outside as 9 over 9 cells; (1,0) reads the old 9,
    // not the new 6; (63,40): 8 and 3 outside as 8; (0,41) has no wrap.
    ExpectCells({{0, 0, 6}, {1, 0, 1}, {1, 1, 1}, {30, 30, 1}, {29, 31, 1}, {28, 30, 0}, {63, 40, 3}, {0, 41, 0}});
}

TEST(TerrainSteps, ClassThresholds) {
    struct Case { uint8_t drawT, drawD; const char *classes; };   // heights 0..15
    const Case cases[] = {
        {0x05, 0x00, "2222220044444666"},   // t 8 (raised), d 0: u = 5
        {0x0F, 0x03, "2220000000004444"},   // t 12 (lowered), u = 2
        {0x1A, 0x01, "2000000000444446"},   // t 10, u = 0
        {0x09, 0x04, "2222222004444466"},   // d = 4 & 3 = 0: u = 6
    };
    for (const Case &c : cases) {
        for (int h = 0; h < 16; h++) g_mapTiles[h].groundTileId = h;
        Map_TerrainClassify(c.drawT, c.drawD);
        std::string got;
        for (int h = 0; h < 16; h++) got += static_cast<char>('0' + G(h, 0));
        EXPECT_EQ(got, c.classes) << std::hex << int(c.drawT) << " " << int(c.drawD);
    }
}

TEST(TerrainSteps, DepositGrowsThinThenThickAndRespectsRock) {
    FillGround(0);
    const int t = Idx(20, 20);
    Map_DepositSpice(t);
    EXPECT_EQ(G(20, 20), 8u);
    EXPECT_EQ(G(21, 20), 0u);

    Map_DepositSpice(t);                      // thin becomes thick and spreads thin around
    EXPECT_EQ(G(20, 20), 9u);
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx || dy) { EXPECT_EQ(G(20 + dx, 20 + dy), 8u); }
        }
    }
    EXPECT_EQ(G(22, 20), 0u);

    g_mapTiles[Idx(19, 21)].groundTileId = 6;  // a mountain next to it
    Map_DepositSpice(t);
    EXPECT_EQ(G(20, 20), 8u);                 // thick falls back to thin

    g_mapTiles[Idx(5, 5)].groundTileId = 4;
    Map_DepositSpice(Idx(5, 5));
    EXPECT_EQ(G(5, 5), 4u);
    Map_DepositSpice(0x1000);                 // no tile: nothing
}

TEST(TerrainSteps, DepositAtTheLastColumnOrsIntoColumnZero) {
    FillGround(0);
    g_mapTiles[Idx(63, 10)].groundTileId = 9;
    Map_DepositSpice(Idx(63, 10));
    // x + 1 = 64 is ORed with the row: rows 9, 10 and 11 land on (0, 9), (0, 11), (0, 11).
    ExpectCells({{0, 9, 8}, {0, 10, 0}, {0, 11, 8}, {0, 12, 0}, {62, 9, 8}, {63, 11, 8}, {63, 10, 9}});

    // Row 0: the neighbours above are skipped.
    FillGround(0);
    g_mapTiles[Idx(5, 0)].groundTileId = 9;
    Map_DepositSpice(Idx(5, 0));
    EXPECT_EQ(G(5, 0), 9u);
    EXPECT_EQ(G(5, 63), 0u);
    EXPECT_EQ(G(4, 1), 8u);
}

TEST(TerrainSteps, EdgeEntries) {
    FillGround(2);
    Map_TerrainEdges();
    for (int i = 0; i < 4096; i++) ASSERT_EQ(g_mapTiles[i].groundTileId, 32u) << i;   // all equal, outside too

    FillGround(0);
    g_mapTiles[Idx(10, 10)].groundTileId = 2;     // alone: mask 0
    g_mapTiles[Idx(20, 10)].groundTileId = 4;
    g_mapTiles[Idx(21, 10)].groundTileId = 6;     // rock takes a mountain to its right as equal
    g_mapTiles[Idx(30, 10)].groundTileId = 8;
    g_mapTiles[Idx(30, 9)].groundTileId = 9;      // thin takes thick above as equal, not the reverse
    g_mapTiles[Idx(0, 0)].groundTileId = 6;       // corner: above and left are outside
    g_mapTiles[Idx(40, 40)].groundTileId = 3;     // any other class: the mask alone
    g_mapTiles[Idx(41, 40)].groundTileId = 3;
    Map_TerrainEdges();
    ExpectCells({{10, 10, 17}, {20, 10, 1 + 2}, {21, 10, 33}, {30, 10, 49 + 1}, {30, 9, 65}, {0, 0, 33 + 1 + 8},
                 {40, 40, 2}, {41, 40, 8}, {11, 10, 0}});   // sand ignores its mask
}

TEST(TerrainSteps, FinishWritesGroupNineAndVeilsEveryCell) {
    MapFixture_InstallTileGroups();
    for (int i = 0; i < 4096; i++) {
        g_mapTiles[i] = MapTile{};
        g_mapTiles[i].groundTileId = i % 81;
        g_mapTiles[i].hasUnit = 1;
        g_mapTiles[i].index = 7;
        g_mapTiles[i].isUnveiled = 1;
    }
    Map_TerrainFinish();
    for (int i = 0; i < 4096; i++) {
        MapTile expected{};
        expected.groundTileId = kFixtureTerrainBase + i % 81;
        expected.overlayTileId = kFixtureVeiled;
        ASSERT_EQ(memcmp(&g_mapTiles[i], &expected, sizeof(MapTile)), 0) << i;
        ASSERT_EQ(g_terrainCopy[i], kFixtureTerrainBase + i % 81);
    }
}

TEST(TerrainSteps, NoTileForSpiceSkipsTheFieldsInsteadOfHanging) {
    FillGround(4);
    Random_SeedShift(0x00ABCDEF);
    uint8_t first = Random_ShiftByte();
    ASSERT_NE(first & 0x2F, 0);          // the seed asks for fields
    uint8_t second = Random_ShiftByte();

    Random_SeedShift(0x00ABCDEF);
    Map_TerrainSpiceFields();
    EXPECT_EQ(Random_ShiftByte(), second);  // only the count was drawn
    for (int i = 0; i < 4096; i++) ASSERT_EQ(g_mapTiles[i].groundTileId, 4u);
}

static bool IsThick(unsigned ground)
{
    return ground >= kFixtureTerrainBase + 65 && ground <= kFixtureTerrainBase + 80;
}

static bool IsRockOrMountain(unsigned ground)
{
    unsigned e = ground - kFixtureTerrainBase;
    return (e >= 1 && e <= 16) || (e >= 33 && e <= 48);
}

TEST(TerrainGenerator, InvariantsOverSeveralSeeds) {
    MapFixture_InstallTileGroups();
    for (uint32_t seed : {0u, 1u, 0x123456u, 0xABCDEFu, 0xFFFFFFu, 4242u}) {
        Map_GenerateTerrain(seed);
        for (int i = 0; i < 4096; i++) {
            const MapTile &c = g_mapTiles[i];
            ASSERT_GE(c.groundTileId, kFixtureTerrainBase) << seed;
            ASSERT_LE(c.groundTileId, kFixtureTerrainBase + 80u) << seed;
            ASSERT_EQ(c.overlayTileId, kFixtureVeiled);
            ASSERT_EQ(c.houseId | c.isUnveiled | c.hasUnit | c.hasStructure | c.hasAnimation | c.hasExplosion | c.index, 0u);
            ASSERT_EQ(g_terrainCopy[i], c.groundTileId);
        }
        // Thick spice never touches rock or mountains (the column-63 neighbours are those of the OR rule).
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 63; x++) {
                if (!IsThick(G(x, y))) continue;
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || ny > 63) continue;
                        EXPECT_FALSE(IsRockOrMountain(G(nx, ny))) << seed << ": " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(TerrainGenerator, SameSeedSameMapAndOnlyTwentyFourBitsCount) {
    MapFixture_InstallTileGroups();
    Map_GenerateTerrain(0x00345678);
    std::vector<uint16_t> first = Grounds();
    for (MapTile &cell : g_mapTiles) cell = MapTile{};
    Map_GenerateTerrain(0x00345678);
    EXPECT_EQ(Grounds(), first);
    Map_GenerateTerrain(0xA5345678);
    EXPECT_EQ(Grounds(), first);
    Map_GenerateTerrain(0x00345679);
    EXPECT_NE(Grounds(), first);
}

static uint32_t Checksum()
{
    uint32_t h = 2166136261u;
    for (const MapTile &cell : g_mapTiles) {
        h = (h ^ (cell.groundTileId & 0xFF)) * 16777619u;
        h = (h ^ (cell.groundTileId >> 8)) * 16777619u;
    }
    return h;
}

// A regression lock, not a proof of correctness: there is no reference map
// here. Generated maps are part of scenarios and saved games, so a change of
// these sums must come with its reason.
TEST(TerrainGenerator, LockedChecksums) {
    MapFixture_InstallTileGroups();
    struct Case { uint32_t seed, sum; };
    const Case cases[] = {
        {0x00000000u, 550476124u},
        {0x00012345u, 833670525u},
        {0x00ABCDEFu, 589694255u},
    };
    for (const Case &c : cases) {
        Map_GenerateTerrain(c.seed);
        EXPECT_EQ(Checksum(), c.sum) << std::hex << c.seed;
    }
}
