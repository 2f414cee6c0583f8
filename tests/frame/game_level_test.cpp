// When a scenario ends and whether it is won, against the win and lose flags.
#include "frame/game.h"
#include "frame/game_level.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"

#include <gtest/gtest.h>

TEST(LevelEnd, FlagsAgainstTheWorldState) {
    struct Case {
        const char *what;
        uint16_t winFlags, loseFlags;
        LevelState state;
        bool ended, won;
    };
    const Case cases[] = {
        {"last enemy structure gone", 3, 1, {0, 4, 0xFFFF, 0}, true, true},
        {"own structures gone", 3, 1, {2, 0, 0xFFFF, 0}, true, false},
        {"both standing", 3, 1, {2, 4, 0xFFFF, 0}, false, false},
        {"quota met", 4, 4, {2, 4, 1000, 1000}, true, true},
        {"counter not drawn yet", 4, 4, {2, 4, 0xFFFF, 1000}, false, false},
        {"quota not met", 4, 4, {2, 4, 999, 1000}, false, false},
        {"lose 3, both gone, quota decides: no bit 2", 3, 3, {0, 0, 5000, 100}, true, false},
        {"lose 7, both gone, quota met", 3, 7, {0, 0, 5000, 100}, true, true},
        {"lose 7, both gone, quota not met", 3, 7, {0, 0, 50, 100}, true, false},
        {"bit 3 ends after the grace", 8, 2, {1, 1, 0xFFFF, 0}, true, true},
        {"no flags", 0, 0, {0, 0, 0, 0}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Game_LevelEnded(c.winFlags, c.state), c.ended) << c.what;
        if (c.ended) {
            EXPECT_EQ(Game_LevelWon(c.loseFlags, c.state), c.won) << c.what;
        }
    }
}

TEST(LevelEnd, WallsTurretsAndConcreteDoNotCount) {
    WorldFixture_Reset(0);
    House_PoolGet(0)->creditsQuota = 300;
    g_creditsShown = 0xFFFF;
    for (uint8_t type : {STRUCTURE_WALL, STRUCTURE_TURRET, STRUCTURE_ROCKET_TURRET, STRUCTURE_CONCRETE})
        WorldFixture_Structure(type, 1, 10 + type % 8, 10 + type / 8);
    WorldFixture_Structure(STRUCTURE_WINDTRAP, 0, 30, 30);
    LevelState state = Game_LevelState();
    EXPECT_EQ(state.enemyStructures, 0);
    EXPECT_EQ(state.ownStructures, 1);
    EXPECT_EQ(state.quota, 300);
    EXPECT_EQ(state.creditsShown, 0xFFFF);
}

TEST(LevelEnd, GraceThenEveryThreeHundredTicks) {
    WorldFixture_Reset(0);
    g_scenario.winFlags = 1;    // no enemy structure stands: ends at the first check allowed
    g_scenarioStartTick = 1000;
    g_timerGame = 1000;
    Game_DelayLevelCheck();
    g_timerGame = 1000 + 7199;
    EXPECT_FALSE(Game_CheckLevelEnd());
    g_timerGame = 1000 + 7200;
    EXPECT_TRUE(Game_CheckLevelEnd());

    // Not ended: the next check waits 300 ticks.
    WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, 30, 30);
    EXPECT_FALSE(Game_CheckLevelEnd());
    PoolFilter filter = {1, 0xFFFF, 0xFFFF};
    Structure_PoolFree(Structure_PoolFindNext(&filter));
    g_timerGame += 300;
    EXPECT_FALSE(Game_CheckLevelEnd());
    g_timerGame += 1;
    EXPECT_TRUE(Game_CheckLevelEnd());
}
