// Rules whose exact form decides how a game plays out, and so how a recorded
// game replays: the game speed in the movement pass, the order in which a
// click looks for a unit nearby, and how spice spreads and is found.
#include "frame/game.h"
#include "frame/settings.h"
#include "tools/world_fixture.h"
#include "world/map.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PackedTile At(int x, int y) { return WorldFixture_Tile(x, y); }

}  // namespace

// The pass scales the step per tick once more by the game speed (between
// half and twice, within 1..255), on top of the scaling the speed itself got.
TEST(MovementPass, TheGameSpeedScalesTheStepAgain) {
    struct Case { uint16_t gameSpeed; int moves; };
    // 160 per pass becomes 80, 120, 160, 207 and 255; moves in 8 passes from 0.
    const Case cases[] = {{0, 2}, {1, 3}, {2, 5}, {3, 6}, {4, 7}};
    for (const Case &c : cases) {
        WorldFixture_Reset(0);
        Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);   // facing east
        ASSERT_NE(u, nullptr);
        ASSERT_TRUE(Unit_StartTileMove(u));
        g_gameOptions.gameSpeed = c.gameSpeed;
        u->speed = 1;
        u->stepPerTick = 160;
        u->stepAccumulator = 0;
        const uint16_t x = u->o.position.x;
        for (int pass = 0; pass < 8; pass++) Unit_MovementPass(u);
        EXPECT_EQ(u->o.position.x - x, 16 * c.moves) << "game speed " << c.gameSpeed;
    }
}

// A clicked tile without a unit takes the first unit of its neighbours in
// the order west, east, north, south, north-west, north-east, south-east,
// south-west.
TEST(UnitSnap, EveryNeighbourWinsOverTheOnesAfterIt) {
    const int order[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int first = 0; first < 8; first++) {
        WorldFixture_Reset(0);
        for (int k = first; k < 8; k++) {
            ASSERT_NE(WorldFixture_Unit(UNIT_TRIKE, 0, 30 + order[k][0], 30 + order[k][1]), nullptr) << k;
        }
        EXPECT_EQ(Unit_SnapTileToUnit(At(30, 30)), At(30 + order[first][0], 30 + order[first][1])) << first;
        ASSERT_NE(WorldFixture_Unit(UNIT_TRIKE, 0, 30, 30), nullptr);
        EXPECT_EQ(Unit_SnapTileToUnit(At(30, 30)), At(30, 30)) << "a unit on the tile itself comes first";
    }
}

// The tiles at the spread's full radius take part when the byte generator's
// lowest bit is 1, one draw each in scan order; nearer tiles always do.
TEST(SpiceSpread, EdgeTilesTakePartOnARandomBitOfOne) {
    const int edge[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};   // scan order
    for (uint32_t seed : {0x123456u, 0xABCDEFu, 0x000777u}) {
        WorldFixture_Reset(0);
        Random_SeedShift(seed);
        std::vector<int> bits;
        for (int i = 0; i < 8; i++) bits.push_back(Random_ShiftByte() & 1);
        Random_SeedShift(seed);
        Map_SpreadSpice(At(30, 30), 1);
        for (int i = 0; i < 8; i++) {
            const PackedTile t = At(30 + edge[i][0], 30 + edge[i][1]);
            EXPECT_EQ(Map_TerrainTypeAt(t) == TERRAIN_SPICE, bits[i] == 1) << "seed " << seed << " tile " << i;
        }
        EXPECT_EQ(Map_TerrainTypeAt(At(30, 30)), TERRAIN_THICK_SPICE);   // a level from the spread, one more after it
    }
}

// Thick spice counts only nearer than 4 tiles; at 4 it is passed over for
// thin spice further away, or for nothing.
TEST(SpiceSearch, ThickSpiceAtExactlyFourIsIgnored) {
    struct Case { const char *what; int thickAt; int thinAt; int expected; };
    const Case cases[] = {
        {"thick at 3", 3, 0, 3},
        {"thick at 4 alone", 4, 0, -1},
        {"thick at 4, thin at 6", 4, 6, 6},
        {"thick at 3, thin at 2", 3, 2, 3},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset(0);
        WorldFixture_Paint(20 + c.thickAt, 20, {"S"});
        if (c.thinAt != 0) WorldFixture_Paint(20, 20 + c.thinAt, {"s"});
        const PackedTile found = Map_FindNearestSpice(At(20, 20), 10);
        if (c.expected < 0) {
            EXPECT_EQ(found, 0) << c.what;
        } else if (c.expected == c.thickAt) {
            EXPECT_EQ(found, At(20 + c.thickAt, 20)) << c.what;
        } else {
            EXPECT_EQ(found, At(20, 20 + c.thinAt)) << c.what;
        }
    }
}
