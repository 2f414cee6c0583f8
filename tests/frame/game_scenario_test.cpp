// The world prepared for play after its records were loaded, and a scenario
// text loaded twice giving the same world.
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "tools/world_fixture.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

TEST(PrepareWorld, StaleMapBitsStarportLinksAndBasePositions) {
    WorldFixture_Reset(0);
    Structure *yard = WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, 10, 10);
    Structure *palace = WorldFixture_Structure(STRUCTURE_PALACE, 1, 20, 20);
    Structure *port = WorldFixture_Structure(STRUCTURE_STARPORT, 1, 30, 30);
    Structure *port2 = WorldFixture_Structure(STRUCTURE_STARPORT, 1, 40, 40);
    ASSERT_TRUE(yard && palace && port && port2);
    Unit *waiting = Unit_New(0xFFFF, UNIT_TANK, 1, UNIT_OFF_MAP, 0);
    ASSERT_NE(waiting, nullptr);
    port->o.linkedIndex = static_cast<uint8_t>(waiting->o.index);
    port->countdown = 9;
    port2->o.linkedIndex = 200;     // beyond the pool, as a hostile save could hold
    port2->countdown = 9;

    // Cells naming records that are gone, or none.
    g_mapTiles[WorldFixture_Tile(50, 50)].hasUnit = 1;
    g_mapTiles[WorldFixture_Tile(50, 50)].index = 0;
    g_mapTiles[WorldFixture_Tile(51, 50)].hasStructure = 1;
    g_mapTiles[WorldFixture_Tile(51, 50)].index = 81;
    House_PoolGet(1)->basePosition = WorldPos{0, 0};

    Game_PrepareWorld();

    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(50, 50)].hasUnit);
    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(51, 50)].hasStructure);
    EXPECT_TRUE(g_mapTiles[WorldFixture_Tile(10, 10)].hasStructure);
    EXPECT_EQ(port->o.linkedIndex, waiting->o.index);
    EXPECT_EQ(port->state, 2);
    EXPECT_EQ(port2->o.linkedIndex, 0xFF);
    EXPECT_EQ(port2->countdown, 0);
    EXPECT_EQ(House_PoolGet(1)->basePosition, palace->o.position);
    EXPECT_EQ(g_loadInProgress, 0);
}

TEST(ResetWorld, LeavesNoExplosionOfTheLastScenarioRunning) {
    WorldFixture_Reset(0);
    Explosion_Start(1, Tile_PackedToCentre(WorldFixture_Tile(12, 12)));
    ASSERT_NE(Explosion_Get(0)->program, nullptr);

    Game_ResetWorld();

    for (uint16_t slot = 0; slot < 32; slot++) EXPECT_EQ(Explosion_Get(slot)->program, nullptr) << slot;
}
