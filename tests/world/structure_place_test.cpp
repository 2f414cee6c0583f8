/*
 * Checks where structures may stand and what placing them writes to the map.
 * Structure_CheckPlacement answers 1 for a good site, 0 for a refusal and -n when n tiles lie off
 * slab; Structure_New acts on this for the player, costing hit points for those tiles. A placed
 * structure is written into each tile it covers, and Structure_AtPackedTile follows that link back
 * to the record. Concrete and walls instead live on as ground tiles, and a wall's picture depends
 * on its neighbours. Global switches for loading, debug and rule set change the outcome, so each
 * case resets before setting them.
 */
#include "frame/game.h"
#include "tools/structure_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

using T = PackedTile;
static T At(int x, int y)
{
    return WorldFixture_Tile(x, y);
}

// Counts used records below STRUCTURE_INDEX_WALL, so the special record at that index and those
// after it do not disturb the tests for leftovers.
static int LiveStructures()
{
    int n = 0;
    for (uint16_t i = 0; i < STRUCTURE_INDEX_WALL; i++) n += Structure_PoolGet(i)->o.flags.used;
    return n;
}

TEST(StructurePlacement, CheckTable) {
    struct Case {
        const char *what;
        uint8_t type;
        T tile;
        // A plain function pointer, so the lambdas cannot capture anything and act on the globals
        // and the map alone.
        void (*setup)();
        int16_t expected;
    };
    // A windtrap covers 2x2 tiles, so bare rock gives -4 and one slab tile gives -3. Slab-rule
    // types answer just 1 or 0, and for them a tile already on a slab is a refusal.
    static const Case cases[] = {
        {"slab-rule yard on rock", STRUCTURE_CONSTRUCTION_YARD, At(10, 10), [] {}, 1},
        {"slab-rule yard with a tile on a slab", STRUCTURE_CONSTRUCTION_YARD, At(10, 10),
         [] { StructureFixture_Paint(At(11, 10), kFixtureSlab); }, 0},
        {"loading: every tile off slab", STRUCTURE_WINDTRAP, At(10, 10), [] { g_loadInProgress = 1; }, -4},
        {"loading: one slab tile", STRUCTURE_WINDTRAP, At(10, 10),
         [] { StructureFixture_Paint(At(11, 10), kFixtureSlab); g_loadInProgress = 1; }, -3},
        {"loading: wholly on slabs", STRUCTURE_WINDTRAP, At(10, 10), [] {
             // With no tile off slab the count would be 0, which means refusal, so a fully paved
             // site has to come back as 1.
             for (T t : {At(10, 10), At(11, 10), At(10, 11), At(11, 11)}) StructureFixture_Paint(t, kFixtureSlab);
             g_loadInProgress = 1;
         }, 1},
        {"yard on sand", STRUCTURE_CONSTRUCTION_YARD, At(10, 10), [] { StructureFixture_Paint(At(10, 11), kFixtureSand); }, 0},
        {"sand during a load", STRUCTURE_WINDTRAP, At(10, 10),
         [] { StructureFixture_Paint(At(10, 11), kFixtureSand); g_loadInProgress = 1; }, -4},
        {"a unit on the footprint", STRUCTURE_CONSTRUCTION_YARD, At(10, 10), [] { MapFixture_PutUnit(At(11, 11), UNIT_TANK, 1); }, 0},
        {"footprint past the south edge, even loading", STRUCTURE_WINDTRAP, At(10, 63), [] { g_loadInProgress = 1; }, 0},
        {"debug: rock allows slabs", STRUCTURE_WINDTRAP, At(10, 10), [] { g_debugScenario = 1; }, -4},
        {"debug: a slab does not", STRUCTURE_WINDTRAP, At(10, 10),
         [] { StructureFixture_Paint(At(11, 10), kFixtureSlab); g_debugScenario = 1; }, 0},
        {"windtrap touching nothing of the player", STRUCTURE_WINDTRAP, At(20, 20), [] {}, 0},
        {"windtrap beside the player's yard", STRUCTURE_WINDTRAP, At(20, 20),
         [] { Structure_New(0xFFFF, STRUCTURE_CONSTRUCTION_YARD, 0, At(22, 20)); }, -4},
        {"windtrap beside a computer's yard", STRUCTURE_WINDTRAP, At(20, 20),
         [] { Structure_New(0xFFFF, STRUCTURE_CONSTRUCTION_YARD, 1, At(22, 20)); }, 0},
        {"windtrap below the player's slab", STRUCTURE_WINDTRAP, At(20, 20), [] { StructureFixture_Paint(At(20, 19), kFixtureSlab, 0); }, -4},
        {"windtrap below another house's slab", STRUCTURE_WINDTRAP, At(20, 20), [] { StructureFixture_Paint(At(20, 19), kFixtureSlab, 1); }, 0},
        {"a computer's windtrap is tested against the player's base", STRUCTURE_WINDTRAP, At(20, 20),
         [] { Structure_New(0xFFFF, STRUCTURE_CONSTRUCTION_YARD, 1, At(20, 22)); }, 0},
        {"slab-rule type on rock beside the player's slab", STRUCTURE_CONCRETE, At(20, 20),
         [] { StructureFixture_Paint(At(21, 20), kFixtureSlab, 0); }, 1},
        {"slab-rule type on a slab", STRUCTURE_CONCRETE, At(20, 20),
         [] { StructureFixture_Paint(At(20, 20), kFixtureSlab, 0); StructureFixture_Paint(At(21, 20), kFixtureSlab, 0); }, 0},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        // Must follow the reset, which would otherwise undo the painted tiles and the switches.
        c.setup();
        // The check is given no house, which is why a computer's windtrap is still measured
        // against the player's base.
        EXPECT_EQ(Structure_CheckPlacement(c.tile, c.type), c.expected) << c.what;
    }
}

TEST(StructurePlacement, PartlyOffSlabCostsHitPointsAndDegrades) {
    StructureFixture_Reset();
    // Touches the windtrap's east side; without a structure or slab of the player beside it the
    // site would be refused.
    Structure_New(0xFFFF, STRUCTURE_CONSTRUCTION_YARD, 0, At(22, 20));
    StructureFixture_Paint(At(21, 21), kFixtureSlab, 0);
    Structure *s = Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 0, At(20, 20));
    ASSERT_NE(s, nullptr);
    // One of four tiles is on a slab. The other three each cost a quarter of half the hit points:
    // 200 - 3 * 100 / 4 = 125.
    EXPECT_EQ(s->o.hitpoints, 200 - 3 * (200 / 2) / 4);
    EXPECT_TRUE(s->o.flags.degrades);
    EXPECT_FALSE(s->o.flags.isNotOnMap);
    // Positions count 256 units per tile, so tile 20 begins at 5120.
    EXPECT_EQ(s->o.position, (WorldPos{20 * 256, 20 * 256}));
    for (T t : {At(20, 20), At(21, 20), At(20, 21), At(21, 21)}) {
        EXPECT_TRUE(g_mapTiles[t].hasStructure);
        // Tiles store the index plus one, which leaves 0 free to mean that no record is named.
        EXPECT_EQ(g_mapTiles[t].index, s->o.index + 1);
        EXPECT_EQ(g_mapTiles[t].houseId, 0u);
        EXPECT_EQ(Structure_AtPackedTile(t), s);
    }
    // Entries n..2n-1 of the windtrap's group, n = 4.
    EXPECT_EQ(g_mapTiles[At(21, 21)].groundTileId, kFixtureStructureBase + 4 + 3);
    House *h = House_PoolGet(0);
    EXPECT_EQ(h->windtrapCount, 1);
    EXPECT_EQ(h->ownedTypes, (1u << STRUCTURE_WINDTRAP) | (1u << STRUCTURE_CONSTRUCTION_YARD));
}

// Full slabs save the hit points under both rule sets, but under the classic rules the windtrap
// still decays.
TEST(StructurePlacement, DegradingByRuleSetOnSlabs) {
    for (uint8_t enhanced : {0, 1}) {
        StructureFixture_Reset();
        g_enhancedRules = enhanced;
        // Loading lifts the need to stand next to the player's base, which this empty map does not
        // have.
        g_loadInProgress = 1;
        for (T t : {At(10, 10), At(11, 10), At(10, 11), At(11, 11)}) StructureFixture_Paint(t, kFixtureSlab);
        Structure *s = Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 0, At(10, 10));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->o.flags.degrades, enhanced ? 0u : 1u);
        EXPECT_EQ(s->o.hitpoints, 200);
    }
}

TEST(StructurePlacement, ComputerPlacesWhereThePlayerMayNot) {
    StructureFixture_Reset();
    EXPECT_EQ(Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 0, At(20, 20)), nullptr);
    // The refused structure must not keep its pool record.
    EXPECT_EQ(LiveStructures(), 0);

    Unit *u = MapFixture_PutUnit(At(21, 21), UNIT_TANK, 0);
    // Copied before the placement, which releases the unit standing on the footprint.
    uint16_t unitIndex = u->o.index;
    Structure *s = Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 1, At(20, 20));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Unit_PoolGet(unitIndex)->o.flags.used);
    EXPECT_FALSE(g_mapTiles[At(21, 21)].hasUnit);
    // The computer builds on bare rock here without the decay that the player's structure gets.
    EXPECT_FALSE(s->o.flags.degrades);
}

// Bad type, bad house, an index not open to a palace and a site off the map all give null, and
// none may leave a used record behind.
TEST(StructurePlacement, RefusalsLeaveNoRecord) {
    StructureFixture_Reset();
    EXPECT_EQ(Structure_New(0xFFFF, STRUCTURE_MAX, 0, 0xFFFF), nullptr);
    EXPECT_EQ(Structure_New(0xFFFF, STRUCTURE_PALACE, 6, 0xFFFF), nullptr);
    EXPECT_EQ(Structure_New(79, STRUCTURE_PALACE, 1, 0xFFFF), nullptr);
    EXPECT_EQ(Structure_New(200, STRUCTURE_PALACE, 1, 0xFFFF), nullptr);
    // A computer's structure leaving the map is not written either.
    EXPECT_EQ(Structure_New(0xFFFF, STRUCTURE_PALACE, 1, At(10, 62)), nullptr);
    EXPECT_EQ(LiveStructures(), 0);
    EXPECT_FALSE(Structure_PutOnMap(nullptr, At(1, 1)));
}

// One sand tile does not refuse the whole 2x2 slab: it is skipped and the rest is paved. The
// existing slab to the west provides the contact with the player's base.
TEST(StructurePlacement, ConcretePaintsOnlyTilesThatPass) {
    StructureFixture_Reset();
    StructureFixture_Paint(At(19, 20), kFixtureSlab, 0);
    StructureFixture_Paint(At(21, 21), kFixtureSand);
    EXPECT_TRUE(Structure_New(0xFFFF, STRUCTURE_CONCRETE4, 0, At(20, 20)) != nullptr);
    EXPECT_EQ(g_mapTiles[At(20, 20)].groundTileId, kFixtureSlab);
    EXPECT_EQ(g_mapTiles[At(21, 21)].groundTileId, kFixtureSand);
    EXPECT_TRUE(g_terrainCopy[At(20, 20)] & 0x8000);
    // The record is needed just for the placing and is released again, so the non-null result
    // above signals success and is not a structure to hold on to.
    EXPECT_FALSE(Structure_PoolGet(STRUCTURE_INDEX_CONCRETE4)->o.flags.used);
}

// A wall's picture is chosen from which of its four sides have a wall or a remnant. Different
// neighbours may share a picture: north alone and north with south both give entry 3.
TEST(StructurePlacement, WallShapes) {
    // The tile at the base itself is the remnant, which is laid as an overlay; the wall pictures
    // start one after it.
    const uint16_t wall = kFixtureWallBase + 1;
    struct Case {
        const char *what;
        std::initializer_list<T> walls;
        std::initializer_list<T> remnants;
        uint16_t sprite;
    };
    const T c = At(30, 30);
    const Case cases[] = {
        {"alone", {}, {}, static_cast<uint16_t>(wall + 0)},
        {"north", {At(30, 29)}, {}, static_cast<uint16_t>(wall + 3)},
        {"east", {At(31, 30)}, {}, static_cast<uint16_t>(wall + 1)},
        {"north and south", {At(30, 29), At(30, 31)}, {}, static_cast<uint16_t>(wall + 3)},
        {"all four", {At(30, 29), At(31, 30), At(30, 31), At(29, 30)}, {}, static_cast<uint16_t>(wall + 11)},
        {"a remnant east", {}, {At(31, 30)}, static_cast<uint16_t>(wall + 13)},
        {"north wall, west remnant", {At(30, 29)}, {At(29, 30)}, static_cast<uint16_t>(wall + 29)},
    };
    for (const Case &k : cases) {
        StructureFixture_Reset();
        // A wall picture that none of the cases expects, so the first call must change the tile
        // and report true.
        g_mapTiles[c].groundTileId = wall + 50;
        for (T t : k.walls) g_mapTiles[t].groundTileId = wall;
        for (T t : k.remnants) g_mapTiles[t].overlayTileId = kFixtureWallBase;
        EXPECT_TRUE(Structure_UpdateWallTile(c, false)) << k.what;
        EXPECT_EQ(g_mapTiles[c].groundTileId, k.sprite) << k.what;
        // The result reports a change, not whether the tile is a wall, so repeating the call on a
        // settled wall gives false.
        EXPECT_FALSE(Structure_UpdateWallTile(c, false)) << k.what << ": unchanged the second time";
    }

    // Recursion: the neighbours take the new wall into their shapes; a
    // remnant tile keeps its picture.
    StructureFixture_Reset();
    g_mapTiles[At(30, 29)].groundTileId = wall;
    g_mapTiles[At(31, 30)].overlayTileId = kFixtureWallBase;
    g_mapTiles[At(31, 30)].groundTileId = kFixtureRock;
    g_mapTiles[c].groundTileId = wall;
    // With true the update also visits the neighbours; the cases above pass false to judge one
    // tile alone.
    Structure_UpdateWallTile(c, true);
    EXPECT_EQ(g_mapTiles[At(30, 29)].groundTileId, wall + 3);    // its south bit
    EXPECT_EQ(g_mapTiles[At(31, 30)].groundTileId, kFixtureRock);
    // A remnant shapes the walls beside it but is no wall itself, so there is nothing to update.
    EXPECT_FALSE(Structure_UpdateWallTile(At(31, 30), true));

    // Walls on the map's edge count the outside as no wall.
    StructureFixture_Reset();
    // Tile 0 is the northwest corner, so its north and west sides lie outside the map and the wall
    // ends up as a lone one.
    g_mapTiles[0].groundTileId = wall + 9;
    EXPECT_TRUE(Structure_UpdateWallTile(0, true));
    EXPECT_EQ(g_mapTiles[0].groundTileId, wall);
}

// Footprints and wall neighbours end at the map's sides: a step east of
// column 63 or west of column 0 is off the map, not the far end of the next
// row. Each structure is placed as a scenario places it (a load, a computer
// house). The probe is the tile a wrapped step would reach, which must stay
// as it was, or for a wall the tile of the wall standing beside it.
TEST(StructurePlacement, TheMapsEdges) {
    const uint16_t wall = kFixtureWallBase + 1;
    struct Case {
        const char *what;
        uint8_t type;
        int x, y;
        bool placed;
        int probeX, probeY;   // -1: no probe
        bool probeUntouched;
        uint16_t wallSprite;  // the placed wall's shape
    };
    const Case cases[] = {
        {"3x2 factory from x 62", STRUCTURE_HEAVY_FACTORY, 62, 10, false, 0, 11, true, 0},
        {"3x2 factory from x 61", STRUCTURE_HEAVY_FACTORY, 61, 10, true, 0, 11, true, 0},
        {"2x2 windtrap at x 63", STRUCTURE_WINDTRAP, 63, 20, false, 0, 21, true, 0},
        {"2x2 windtrap at y 63", STRUCTURE_WINDTRAP, 10, 63, false, -1, -1, false, 0},
        {"2x2 windtrap at x 0, y 0", STRUCTURE_WINDTRAP, 0, 0, true, -1, -1, false, 0},
        {"wall at x 63, a wall at x 0 a row down", STRUCTURE_WALL, 63, 20, true, 0, 21, true, wall},
        {"wall at x 0, a wall at x 63 a row up", STRUCTURE_WALL, 0, 21, true, 63, 20, true, wall},
        {"wall at y 0 joins its east neighbour", STRUCTURE_WALL, 10, 0, true, 11, 0, false, static_cast<uint16_t>(wall + 1)},
        {"wall at y 63 joins its north neighbour", STRUCTURE_WALL, 10, 63, true, 10, 62, false, static_cast<uint16_t>(wall + 3)},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        T probe = c.probeX >= 0 ? At(c.probeX, c.probeY) : 0;
        // For the wall cases the probe must hold a wall beforehand. Across the map's side the new
        // wall must ignore it; on the same row or column the new wall must join it.
        if (c.type == STRUCTURE_WALL) g_mapTiles[probe].groundTileId = wall;
        MapTile before = g_mapTiles[probe];

        // Loading together with house 1 sets aside the slab and base rules, so a refusal here
        // comes from the map's edge.
        g_loadInProgress = 1;
        Structure *s = Structure_New(0xFFFF, c.type, 1, At(c.x, c.y));
        g_loadInProgress = 0;
        // Walls are judged by the picture on the map, not by the returned pointer, so placed is
        // not consulted for them.
        if (c.type == STRUCTURE_WALL) {
            EXPECT_EQ(g_mapTiles[At(c.x, c.y)].groundTileId, c.wallSprite) << c.what;
        } else {
            EXPECT_EQ(s != nullptr, c.placed) << c.what;
        }
        // Skips the cases without a probe, whose tile 0 is a filler, and those whose neighbour may
        // be redrawn when the walls join.
        if (!c.probeUntouched) continue;
        EXPECT_EQ(g_mapTiles[probe].hasStructure, before.hasStructure) << c.what;
        EXPECT_EQ(g_mapTiles[probe].groundTileId, before.groundTileId) << c.what;
    }
}

// A 3x3 structure has a ring of 5 * 5 - 9 = 16 tiles around it. With all of them blocked the
// search returns 0, so 0 means that no tile was found.
TEST(StructurePlacement, FreeTileAround) {
    StructureFixture_Reset();
    Structure *s = Structure_New(0xFFFF, STRUCTURE_PALACE, 1, At(30, 30));
    ASSERT_NE(s, nullptr);
    const int16_t *ring = g_footprintRing[LAYOUT_3x3];
    for (int k = 0; k < 16; k++) StructureFixture_Paint(static_cast<T>(At(30, 30) + ring[k]), kFixtureTerrainBase + 48);
    EXPECT_EQ(Structure_FindFreeTileAround(s, false), 0);
    // The ring holds offsets from the structure's own tile, so adding one gives a map tile;
    // opening a single tile leaves the search one possible answer.
    T open = static_cast<T>(At(30, 30) + ring[5]);
    StructureFixture_Paint(open, kFixtureRock);
    EXPECT_EQ(Structure_FindFreeTileAround(s, false), open);
    MapFixture_PutUnit(open, UNIT_TANK, 1);
    EXPECT_EQ(Structure_FindFreeTileAround(s, false), 0);
}

// Map cells or tile numbers that lead to no record must give null instead of reading outside the
// pool.
TEST(StructurePlacement, CellsNamingNoRecord) {
    StructureFixture_Reset();
    g_mapTiles[5].hasStructure = 1;
    g_mapTiles[5].index = 0;
    EXPECT_EQ(Structure_AtPackedTile(5), nullptr);
    // Names index 82, since cells store the index plus one, and this is past the records that can
    // be looked up.
    g_mapTiles[5].index = 83;
    EXPECT_EQ(Structure_AtPackedTile(5), nullptr);
    // The map has 64 * 64 = 4096 tiles, so 0x0FFF is the last valid number and this one lies
    // beyond it.
    EXPECT_EQ(Structure_AtPackedTile(0x1005), nullptr);
    EXPECT_EQ(Structure_TypeFromName("r-turret"), STRUCTURE_ROCKET_TURRET);
    // A missing name and an unknown one both give -1, which callers must test before using the
    // result as a table index.
    EXPECT_EQ(Structure_TypeFromName(nullptr), -1);
    EXPECT_EQ(Structure_TypeFromName("Tower"), -1);
}
