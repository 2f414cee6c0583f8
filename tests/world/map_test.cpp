/*
 * Sets up small pieces of the map by hand and checks the rules read from them: terrain types,
 * playable bounds, fog, redraw marks, the tiles under a picture, picked locations and the object
 * on a cell. Tiles are plain numbers, row * 64 + column, and numbers of 4096 or more are refused
 * where a test tries them. The fog tests install the tile groups and veil the map before they
 * reveal anything, because overlays are compared with the fixture's tile numbers. Random picks are
 * drawn many times and checked against a range.
 */
#include "frame/game.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "tests/world/fresh_world.h"
#include "tools/map_fixtures.h"
#include "world/map.h"
#include "world/object.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

using MapTerrain = FreshWorld;
using MapBounds = FreshWorld;
using MapReveal = FreshWorld;
using MapRedraw = FreshWorld;
using MapArea = FreshWorld;
using MapLocations = FreshWorld;
using ObjectAtTile = FreshWorld;
using MapShown = FreshWorld;

// Nothing is checked here: At(1, 2) is 129, but an x outside 0 to 63 lands in another row.
static PackedTile At(int x, int y)
{
    return static_cast<PackedTile>(y * 64 + x);
}

// Bits run from the lowest of each byte: n = 10 reads byte 1, bit 2. The array must hold more than
// n bits.
static bool BitOf(const uint8_t *bits, int n)
{
    return (bits[n >> 3] >> (n & 7)) & 1;
}

static int BitCount(const uint8_t *bits)
{
    int n = 0;
    for (int i = 0; i < 4096; i++) n += BitOf(bits, i);
    return n;
}

// Every cell veiled, as the generator leaves the map.
static void VeilAll()
{
    for (MapTile &cell : g_mapTiles) {
        cell = MapTile{};
        cell.overlayTileId = kFixtureVeiled;
    }
}

// The slab rule comes before the structure flag. Wall pieces are base + 1 to base + 74; the base
// itself means a remnant when it is the overlay, but plain terrain 4 when it is the ground. Ground
// outside the 81 terrain tiles falls back to 4.
TEST_F(MapTerrain, TypeRulesInOrder) {
    MapFixture_InstallTileGroups();
    struct Case { uint16_t ground, overlay; bool structure; uint8_t terrain; };
    const Case cases[] = {
        {kFixtureSlab, 0, true, TERRAIN_SLAB},                 // a slab under a structure stays slab
        {kFixtureTerrainBase, 0, true, TERRAIN_STRUCTURE},
        {kFixtureBloom, 0, false, TERRAIN_BLOOM},
        {kFixtureBloom + 1, 0, false, TERRAIN_BLOOM},
        {kFixtureWallBase, 0, false, 4},                        // the base itself is no wall
        {kFixtureWallBase + 1, 0, false, TERRAIN_WALL},
        {kFixtureWallBase + 74, 0, false, TERRAIN_WALL},
        {kFixtureWallBase + 75, 0, false, 4},
        {kFixtureTerrainBase, kFixtureWallBase, false, TERRAIN_WALL_REMNANT},
        {kFixtureTerrainBase + 16, 0, false, 4},
        {kFixtureTerrainBase + 32, 0, false, 2},
        {kFixtureTerrainBase + 48, 0, false, 6},
        {kFixtureTerrainBase + 49, 0, false, TERRAIN_SPICE},
        {kFixtureTerrainBase + 64, 0, false, TERRAIN_SPICE},
        {kFixtureTerrainBase + 65, 0, false, TERRAIN_THICK_SPICE},
        {kFixtureTerrainBase + 80, 0, false, TERRAIN_THICK_SPICE},
        {kFixtureTerrainBase + 81, 0, false, 4},
        {kFixtureTerrainBase - 1, 0, false, 4},
    };
    for (const Case &c : cases) {
        g_mapTiles[100] = MapTile{};
        g_mapTiles[100].groundTileId = c.ground;
        g_mapTiles[100].overlayTileId = c.overlay;
        g_mapTiles[100].hasStructure = c.structure;
        EXPECT_EQ(Map_TerrainTypeAt(100), c.terrain) << c.ground << "/" << c.overlay;
    }
    const uint8_t landscape[][2] = {{0, 0}, {1, 1}, {3, 1}, {4, 5}, {5, 1}, {6, 5}, {15, 5}, {17, 3}, {31, 3}, {33, 7}, {47, 7}};
    for (const auto &l : landscape) {
        g_mapTiles[100] = MapTile{};
        g_mapTiles[100].groundTileId = kFixtureTerrainBase + l[0];
        EXPECT_EQ(Map_TerrainTypeAt(100), l[1]) << int(l[0]);
    }
    EXPECT_EQ(Map_TerrainTypeAt(0x1000), 4);
}

// The rows put the playable columns at 1 to 62 for scale 0, 16 to 47 for scale 1 and 21 to 41 for
// scale 2, both ends included.
TEST_F(MapBounds, PlayableRectangleByScale) {
    struct Case { uint16_t scale; int x, y; bool inside; };
    const Case cases[] = {
        {0, 1, 1, true}, {0, 62, 62, true}, {0, 0, 5, false}, {0, 63, 5, false}, {0, 5, 63, false},
        {1, 15, 20, false}, {1, 47, 47, true}, {1, 16, 16, true}, {1, 48, 20, false}, {1, 20, 48, false},
        {2, 21, 21, true}, {2, 41, 41, true}, {2, 42, 30, false}, {2, 20, 30, false},
        {3, 1, 1, true}, {0xFFFF, 62, 62, true}, {0xFFFF, 63, 62, false},   // damaged scales count as 0
    };
    for (const Case &c : cases) {
        g_scenario.mapScale = c.scale;
        EXPECT_EQ(Map_InPlayBounds(At(c.x, c.y)), c.inside) << c.scale << ": " << c.x << "," << c.y;
        EXPECT_EQ(Map_IsPlayableTile(At(c.x, c.y)), c.inside);
    }
    g_scenario.mapScale = 0;
    EXPECT_FALSE(Map_IsPlayableTile(0x4000 | At(5, 5)));
    EXPECT_FALSE(Map_IsPlayableTile(0x8000 | At(5, 5)));
    EXPECT_FALSE(Map_InPlayBounds(0x1000 | At(5, 5)));     // row 64 and beyond
}

// The fog entry is the sum of the veiled neighbours: 1 above, 2 right, 4 below, 8 left. Tile t
// starts at 15, drops to 13 when its right neighbour opens, to 4 once left and above are open too,
// and loses its overlay with the last one.
TEST_F(MapReveal, PartialFogFromVeiledNeighboursAndClearedWhenAllAreOpen) {
    MapFixture_InstallTileGroups();
    VeilAll();
    g_playerHouseId = 1;
    const PackedTile t = At(20, 20);

    EXPECT_TRUE(Map_RevealTile(t, 1));
    EXPECT_TRUE(g_mapTiles[t].isUnveiled);
    EXPECT_EQ(g_mapTiles[t].overlayTileId, kFixtureFogBase + 15);     // all four veiled
    // A veiled neighbour is retiled with fog entry 15, not the veiled tile (entry 16).
    EXPECT_EQ(g_mapTiles[t + 1].overlayTileId, kFixtureFogBase + 15);
    EXPECT_EQ(g_mapTiles[t + 2].overlayTileId, kFixtureVeiled);

    EXPECT_TRUE(Map_RevealTile(t + 1, 1));
    EXPECT_EQ(g_mapTiles[t].overlayTileId, kFixtureFogBase + (1 | 4 | 8));      // right open
    EXPECT_EQ(g_mapTiles[t + 1].overlayTileId, kFixtureFogBase + (1 | 2 | 4));  // left open

    EXPECT_TRUE(Map_RevealTile(t - 1, 1));
    EXPECT_TRUE(Map_RevealTile(t - 64, 1));
    // The tile below is still veiled, so a partial fog overlay remains and the open tile isn't
    // uncovered yet.
    EXPECT_FALSE(Map_IsTileUncovered(t));
    EXPECT_TRUE(Map_RevealTile(t + 64, 1));
    EXPECT_EQ(g_mapTiles[t].overlayTileId, 0);
    EXPECT_TRUE(Map_IsTileUncovered(t));
    EXPECT_FALSE(Map_RevealTile(t, 1));          // open and clear: nothing more to do
    // Five reveals succeeded on five tiles; the refused sixth adds nothing to the minimap list.
    EXPECT_EQ(g_minimapDirtyCount, 5);
}

TEST_F(MapReveal, NeighboursWrapAcrossRowsAndRowZeroHasNothingAbove) {
    MapFixture_InstallTileGroups();
    VeilAll();
    g_playerHouseId = 2;
    // Column 0's left neighbour is column 63 of the row above.
    g_mapTiles[At(63, 9)].isUnveiled = 1;
    g_mapTiles[At(0, 9)].isUnveiled = 1;
    g_mapTiles[At(1, 10)].isUnveiled = 1;
    g_mapTiles[At(0, 11)].isUnveiled = 1;
    EXPECT_TRUE(Map_RevealTile(At(0, 10), 2));
    EXPECT_EQ(g_mapTiles[At(0, 10)].overlayTileId, 0);

    g_mapTiles[At(4, 0)].isUnveiled = 1;
    g_mapTiles[At(6, 0)].isUnveiled = 1;
    EXPECT_TRUE(Map_RevealTile(At(5, 0), 2));
    // Left and right are open, so 8 and 2 are missing; the side above counts as veiled although no
    // tile is there.
    EXPECT_EQ(g_mapTiles[At(5, 0)].overlayTileId, kFixtureFogBase + 1 + 4);     // above is off the map
}

TEST_F(MapReveal, ClearTilesAreRetiledOnlyDuringALoad) {
    MapFixture_InstallTileGroups();
    VeilAll();
    const PackedTile t = At(30, 30);
    g_mapTiles[t].isUnveiled = 1;
    g_mapTiles[t].overlayTileId = 0;
    g_mapTiles[t - 1].isUnveiled = 1;
    // Outside a load, a clear and open tile is left alone even though three of its neighbours are
    // veiled.
    Map_RetileFog(t);
    EXPECT_EQ(g_mapTiles[t].overlayTileId, 0);
    g_loadInProgress = 1;
    Map_RetileFog(t);
    // The left neighbour is open, which leaves above, right and below.
    EXPECT_EQ(g_mapTiles[t].overlayTileId, kFixtureFogBase + 1 + 2 + 4);
    g_loadInProgress = 0;
}

TEST_F(MapReveal, OnlyForThePlayersHouseAndMarksWhatStandsThere) {
    MapFixture_InstallTileGroups();
    VeilAll();
    g_playerHouseId = 1;
    // House 2 isn't the player's, and the second tile has a bit above the twelve tile bits; both
    // calls are refused, the cell stays closed and nothing is queued for the minimap.
    EXPECT_FALSE(Map_RevealTile(At(5, 5), 2));
    EXPECT_FALSE(Map_RevealTile(0x1000 | At(5, 5), 1));
    EXPECT_FALSE(g_mapTiles[At(5, 5)].isUnveiled);
    EXPECT_EQ(g_minimapDirtyCount, 0);

    Structure *s = MapFixture_PutStructure(At(8, 8), STRUCTURE_WINDTRAP, 2);
    Unit *u = MapFixture_PutUnit(At(9, 8), UNIT_TANK, 2);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(Map_RevealTile(At(8, 8), 1));
    EXPECT_EQ(s->o.seenByHouses, (1 << 1) | (1 << 3));     // house 1 sees for house 3 too
    EXPECT_TRUE(Map_RevealTile(At(9, 8), 1));
    EXPECT_TRUE(u->o.seenByHouses & (1 << 1));
}

// The view starts at column 10, row 10 and is 15 by 10, so it ends at column 24, row 19. Mode 0
// marks the tile and its eight neighbours for redraw and the tile alone in the area bits; a second
// identical call leaves the count at 1.
TEST_F(MapRedraw, AreaMarkingCountsOnceAndRespectsTheView) {
    g_tacticalPos = At(10, 10);
    const PackedTile t = At(12, 12);
    Map_InvalidateTile(t, 0, false);
    Map_InvalidateTile(t, 0, false);
    EXPECT_EQ(g_redrawTileCount, 1);
    EXPECT_EQ(BitCount(g_redrawTileBits), 9);
    EXPECT_TRUE(BitOf(g_redrawTileBits, t - 65));
    EXPECT_TRUE(BitOf(g_redrawTileBits, t + 65));
    EXPECT_TRUE(BitOf(g_redrawAreaBits, t));
    EXPECT_EQ(BitCount(g_redrawAreaBits), 1);

    // Modes 1 to 3 mark the one tile, which takes the bits from 9 to 10 and leaves the area bits
    // and the counter alone.
    for (uint8_t mode : {1, 2, 3}) Map_InvalidateTile(At(20, 15), mode, false);
    EXPECT_EQ(BitCount(g_redrawTileBits), 10);
    EXPECT_EQ(g_redrawTileCount, 1);
    EXPECT_FALSE(BitOf(g_redrawAreaBits, At(20, 15)));

    // Outside the 15 by 10 view: only with force.
    Map_InvalidateTile(At(25, 12), 1, false);
    Map_InvalidateTile(At(12, 20), 0, false);
    EXPECT_EQ(BitCount(g_redrawTileBits), 10);
    Map_InvalidateTile(At(25, 12), 1, true);
    EXPECT_TRUE(BitOf(g_redrawTileBits, At(25, 12)));
}

TEST_F(MapRedraw, NeighboursWrapAroundTheBitMapAndFlagTheSelection) {
    // Sets the highest bit of byte 511, which is tile 4095. Tile 0 reaches it as a wrapped
    // neighbour, and that must be enough to ask for the selection frame.
    g_selectionBits[4095 >> 3] = 0x80;
    Map_InvalidateTile(0, 0, true);
    EXPECT_TRUE(BitOf(g_redrawTileBits, 4095));      // -1 taken modulo 4096
    EXPECT_TRUE(BitOf(g_redrawTileBits, 4032));      // -64
    EXPECT_TRUE(BitOf(g_redrawTileBits, 65));
    EXPECT_EQ(g_redrawSelectionFrame, 1);
}

TEST_F(MapRedraw, MinimapListHoldsTwoHundred) {
    // The 201st tile no longer fits the list, but its bit is still set, so the bits can hold more
    // than the list does.
    for (int i = 0; i < 201; i++) Map_QueueMinimapTile(static_cast<PackedTile>(i));
    EXPECT_EQ(g_minimapDirtyCount, 200);
    EXPECT_EQ(g_minimapDirtyList[199], 199);
    EXPECT_TRUE(BitOf(g_minimapDirtyBits, 200));
    Map_QueueMinimapTile(0x1000);
    EXPECT_EQ(BitCount(g_minimapDirtyBits), 201);
}

// The box around the position is 16 * size - 16 wide: 240 for size 16, so at 0x0580 it spans
// 0x0508 to 0x05F8 within tile 5, while at 0x05C0 it crosses 0x0600. Four corners are tried at
// size 16, nine points at 17 and 32, and a block of 5 by 5 tiles at 33. A tile is dropped when it
// repeats the one just before it.
TEST_F(MapArea, TilesUnderAnObjectsPicture) {
    g_tacticalPos = 0;
    struct Case { uint16_t size; WorldPos pos; uint16_t visits; };
    const Case cases[] = {
        {16, {0x0580, 0x0580}, 1},     // the whole 240 box inside one tile: duplicates handled once
        {16, {0x05C0, 0x05C0}, 4},     // across four tiles
        {17, {0x0580, 0x0580}, 8},     // D 256: nine points on 2 by 2 tiles, only (m,m) repeats its predecessor
        {32, {0x0580, 0x0580}, 9},     // D 496: nine points, nine tiles
        {33, {0x0580, 0x0580}, 25},
        {33, {0x0080, 0x0080}, 9},     // the 5 by 5 clipped to the map
        {16, {0x0010, 0x05C0}, 2},     // the left corners wrap below 0 and are skipped
        {0, {0x0580, 0x0580}, 0},
        {16, {0, 0}, 0},
    };
    for (const Case &c : cases) {
        // Starting from zero makes the counter hold this row's visits, repeated tiles included:
        // size 17 gives 8 on four tiles.
        g_redrawTileCount = 0;
        Map_VisitAreaTiles(c.size, c.pos, nullptr, 1);
        EXPECT_EQ(g_redrawTileCount, c.visits) << c.size << " at " << c.pos.x << "," << c.pos.y;
    }
}

TEST_F(MapArea, ModesMarkClearAndReveal) {
    MapFixture_InstallTileGroups();
    VeilAll();
    g_tacticalPos = 0;
    g_playerHouseId = 0;
    Unit *u = MapFixture_PutUnit(At(5, 5), UNIT_TANK, 0);
    ASSERT_NE(u, nullptr);

    Map_VisitAreaTiles(16, u->o.position, u, 0);
    EXPECT_TRUE(BitOf(g_redrawAreaBits, At(5, 5)));
    EXPECT_EQ(BitCount(g_redrawTileBits), 9);

    // Mode 3 opens the tile for the unit's house, which has to be the player's house 0 for the
    // reveal to be accepted.
    Map_VisitAreaTiles(16, u->o.position, u, 3);
    EXPECT_TRUE(g_mapTiles[At(5, 5)].isUnveiled);

    // Mode 2 runs last because it takes the unit off its cell.
    Map_VisitAreaTiles(16, u->o.position, u, 2);
    EXPECT_FALSE(g_mapTiles[At(5, 5)].hasUnit);
}

// Scale 1 has its north row at 14 and its south row at 50, outside the playable 16 to 47, whereas
// scale 0 stays inside at 2 and 62.
TEST_F(MapLocations, EdgesByScale) {
    struct Case { uint16_t scale; uint16_t location; int x, y; };   // -1: varies
    const Case cases[] = {
        {0, LOCATION_NORTH, -1, 2}, {0, LOCATION_SOUTH, -1, 62}, {0, LOCATION_WEST, 2, -1}, {0, LOCATION_EAST, 62, -1},
        {1, LOCATION_NORTH, -1, 14}, {1, LOCATION_SOUTH, -1, 50}, {1, LOCATION_WEST, 14, -1}, {1, LOCATION_EAST, 50, -1},
        {2, LOCATION_NORTH, -1, 19}, {2, LOCATION_SOUTH, -1, 44},
    };
    g_playerHouseId = 0;
    for (const Case &c : cases) {
        g_scenario.mapScale = c.scale;
        MapPlayArea r = Map_PlayArea();
        // The free coordinate is random, so fifty draws probe its range. Its upper limit is one
        // short of the last playable column or row: at scale 0, 1 + 62 - 2 = 61.
        for (int i = 0; i < 50; i++) {
            PackedTile t = Map_PickLocationTile(c.location, 0);
            int x = t & 63, y = t >> 6;
            if (c.y >= 0) {
                EXPECT_EQ(y, c.y);
                EXPECT_GE(x, r.x);
                EXPECT_LE(x, r.x + r.width - 2);
            } else {
                EXPECT_EQ(x, c.x);
                EXPECT_GE(y, r.y);
                EXPECT_LE(y, r.y + r.height - 2);
            }
        }
    }
    EXPECT_EQ(Map_PickLocationTile(8, 0), 0);
}

TEST_F(MapLocations, PlayersRandomTilesStayPlayableAndTakenTilesAreAvoided) {
    g_scenario.mapScale = 1;
    g_playerHouseId = 2;
    for (int i = 0; i < 200; i++) EXPECT_TRUE(Map_InPlayBounds(Map_PickLocationTile(LOCATION_AIR, 2)));

    // The view covers columns 20 to 34 and rows 30 to 39, wholly inside the playable 16 to 47, so
    // the view sets the limits here.
    g_tacticalPos = At(20, 30);
    for (int i = 0; i < 100; i++) {
        PackedTile t = Map_PickLocationTile(LOCATION_VISIBLE, 2);
        EXPECT_TRUE(Map_InPlayBounds(t));
        EXPECT_GE(t & 63, 20);
        EXPECT_LE(t & 63, 34);
        EXPECT_GE(t >> 6, 30);
        EXPECT_LE(t >> 6, 39);
    }

    // Every candidate of the north row taken: the search gives up with 0.
    g_scenario.mapScale = 0;
    // Columns 1 to 61 are the ones the north edge can draw at scale 0. The fixture marks one cell
    // per structure, so the row needs one on each.
    for (int x = 1; x <= 61; x++) ASSERT_NE(MapFixture_PutStructure(At(x, 2), STRUCTURE_WINDTRAP, 1), nullptr);
    EXPECT_EQ(Map_PickLocationTile(LOCATION_NORTH, 1), 0);
    // With one column free again the picker must find it, so it can't give up after a few random
    // misses.
    g_mapTiles[At(30, 2)].hasStructure = 0;
    EXPECT_EQ(Map_PickLocationTile(LOCATION_NORTH, 1), At(30, 2));
}

TEST_F(MapLocations, BasesNearTheirFirstStructure) {
    g_scenario.mapScale = 0;
    g_playerHouseId = 0;
    Random_SeedShift(0x1234);
    // The scatter reaches 120 sixteenths: at most 7.5 tiles away.
    MapFixture_PutStructure(At(3, 3), STRUCTURE_CONCRETE, 1);      // slabs name no enemy base
    MapFixture_PutStructure(At(40, 40), STRUCTURE_WINDTRAP, 0);
    for (int i = 0; i < 30; i++) {
        PackedTile home = Map_PickLocationTile(LOCATION_HOMEBASE, 0);
        EXPECT_LE(Tile_PackedDistance(home, At(40, 40)), 8) << home;
        // No enemy base stands yet, since the slab doesn't count, and the picker falls back to the
        // player's own windtrap.
        EXPECT_LE(Tile_PackedDistance(Map_PickLocationTile(LOCATION_ENEMYBASE, 0), At(40, 40)), 8);
    }
    MapFixture_PutStructure(At(10, 50), STRUCTURE_BARRACKS, 2);
    for (int i = 0; i < 30; i++) {
        PackedTile enemy = Map_PickLocationTile(LOCATION_ENEMYBASE, 0);
        EXPECT_LE(Tile_PackedDistance(enemy, At(10, 50)), 8) << enemy;
    }
}

TEST_F(ObjectAtTile, CellIndexCheckedAgainstItsPool) {
    Unit *u = MapFixture_PutUnit(At(7, 7), UNIT_TANK, 1);
    Structure *s = MapFixture_PutStructure(At(8, 7), STRUCTURE_WINDTRAP, 1);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Object_AtTile(At(7, 7)), &u->o);
    EXPECT_EQ(Object_AtTile(At(8, 7)), &s->o);
    EXPECT_EQ(Object_AtTile(0x1000 | At(7, 7)), nullptr);
    // The fixture marked one cell, so the tile beside it holds nothing although a windtrap is 2 by
    // 2.
    EXPECT_EQ(Object_AtTile(At(9, 7)), nullptr);

    // A unit on a structure's cell wins.
    g_mapTiles[At(8, 7)].hasUnit = 1;
    // A cell stores the pool number plus one, which leaves 0 for no object. The structure flag
    // stays set, so this shows that the unit flag is looked at first.
    g_mapTiles[At(8, 7)].index = static_cast<uint8_t>(u->o.index + 1);
    EXPECT_EQ(Object_AtTile(At(8, 7)), &u->o);

    struct Case { bool unit; uint8_t index; };
    // Valid numbers run from 1 to the pool size; anything else must give null instead of a record
    // outside the pool.
    const Case bad[] = {{true, 0}, {true, UNIT_POOL_SIZE + 1}, {true, 255}, {false, 0}, {false, STRUCTURE_POOL_SIZE + 1}};
    for (const Case &c : bad) {
        g_mapTiles[100] = MapTile{};
        g_mapTiles[100].hasUnit = c.unit;
        g_mapTiles[100].hasStructure = !c.unit;
        g_mapTiles[100].index = c.index;
        EXPECT_EQ(Object_AtTile(100), nullptr) << c.unit << " " << int(c.index);
    }
    // The loop's last row left the structure flag set, so just the number changes; the highest
    // valid one maps to record size - 1.
    g_mapTiles[100].index = STRUCTURE_POOL_SIZE;     // the last record
    EXPECT_EQ(Object_AtTile(100), &Structure_PoolGet(STRUCTURE_POOL_SIZE - 1)->o);
}

TEST_F(MapShown, DebugScenarioShowsEverything) {
    MapFixture_InstallTileGroups();
    VeilAll();
    EXPECT_FALSE(Map_IsTileShown(At(4, 4)));
    // The debug flag changes what is shown, not the fog: the tile still doesn't count as
    // uncovered.
    g_debugScenario = 1;
    EXPECT_TRUE(Map_IsTileShown(At(4, 4)));
    EXPECT_FALSE(Map_IsTileUncovered(At(4, 4)));
}
