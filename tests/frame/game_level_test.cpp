// When a scenario ends and whether it is won, against the win and lose
// flags, and the campaign steps that follow.
#include "audio/driver.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/game_level.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/tiles.h"
#include "gui/widget.h"
#include "tools/capture.h"
#include "tools/cutscene_fixture.h"
#include "tools/fame_writer.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/region_writer.h"
#include "tools/stringfile.h"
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

// A check moves the next one 300 ticks on, inside the grace period as well,
// so checks fall on every 301st tick from the first; the first of them past
// the grace may end the scenario.
TEST(LevelEnd, GraceThenEveryThreeHundredTicks) {
    WorldFixture_Reset(0);
    g_scenario.winFlags = 1;    // no enemy structure stands: ends at the first check allowed
    g_scenarioStartTick = 1000;
    g_timerGame = 1000;
    Game_DelayLevelCheck();     // the first check at 1301
    uint32_t ended = 0;
    for (g_timerGame = 1000; ended == 0 && g_timerGame < 20000; g_timerGame++) {
        if (Game_CheckLevelEnd()) ended = g_timerGame;
    }
    g_timerGame = ended;
    EXPECT_EQ(ended, 1301u + 23 * 301);   // 8224: past 1000 + 7199, the 24th check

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

namespace {

// A running scenario the player has just won or lost by structures (win
// flags 3, lose flags 1), with the files the campaign steps read: the tile
// set reloaded at the end and the game palette. The advisor's screens are
// switched off; the message box is closed by a key.
struct LevelEnd {
    GameScreenFiles files;
    Font *font = nullptr;
    LevelEnd(bool won, uint16_t step)
    {
        files.AddTileFiles();
        files.tree.write("data/IBM.PAL", Bytes(768, 9));
        // The strategic map between the steps: pictures and a region file
        // whose steps offer nothing, so the screen ends at once.
        for (const char *name : {"data/MAPMACH.CPS", "data/PLANET.CPS", "data/TOLMMAP.CPS", "data/TOLMRGN.CPS"})
            files.tree.write(name, Cps_Write(Bytes(64000, 3), 4));
        RegionFile regions;
        regions.totalRegions = "1";
        files.tree.write("data/REGIONH.INI", RegionFile_Write(regions));
        files.tree.write("data/RGNCLK.CPS", RegionClickMap_Picture(RegionClickMap_Build({})));
        files.tree.write("data/FAME.CPS", FameWriter_Picture());
        // The interludes and the finale with the credits after it.
        for (const auto &[name, bytes] : CutsceneFixture_Files("Credits\r")) files.tree.write("data/" + name, bytes);
        File_Init();
        WorldFixture_Reset(0);
        g_voiceEnabled = 0;
        g_midiEnabled = 0;
        g_debugSkipDialogs = 1;
        Game_AllocReadBuffer(20000);
        for (uint8_t **palette : {&g_palette1, &g_palette2}) {
            if (*palette == nullptr) *palette = static_cast<uint8_t *>(calloc(768, 1));
        }
        font = Fnt_UseSolid(8, 4);
        g_mainFont = font;
        g_scenario.winFlags = 3;
        g_scenario.loseFlags = 1;
        WorldFixture_Structure(STRUCTURE_WINDTRAP, won ? 0 : 1, 30, 30);
        g_campaignId = step;
        g_scenarioId = 7;
        g_gameMode = 1;
        House_PoolGet(0)->flags.isAttacked = 1;
        // Room for the finale and a round of the credits.
        InputScript_Start({{40, 31, 0, 0}}, 12000);
        // A victory shows the statistics (a character key ends them), asks
        // for the winner's name in the hall of fame (a letter and Enter) and
        // waits for its close button ('C' of "Close").
        if (won) {
            StringFile_Install(FameWriter_Texts());
            uint32_t tick = 500;
            for (int round = 0; round < 3; round++) {
                for (char c : {'x', 'a', '\r', 'c'}) {
                    const uint16_t key = c == '\r' ? 43 : InputScript_Key(c);
                    InputScript_Press(tick, key);
                    tick += 300;
                }
            }
        }
    }
    // Ends as the program frees what it allocated.
    ~LevelEnd()
    {
        InputScript_Stop();
        String_Uninit();
        Game_FreeBuffers();
        g_mainFont = nullptr;
        Font_Free(font);
    }
};

}  // namespace

// A defeat keeps the campaign step and goes back to mode 2 with the
// scenario the strategic map chose (at step 0 the first one, without a
// screen); the next check waits 300 game ticks.
TEST(Campaign, DefeatKeepsTheStep) {
    LevelEnd level(false, 0);
    Game_EndScenario();
    EXPECT_EQ(g_campaignId, 0);
    EXPECT_EQ(g_scenarioId, 1);
    EXPECT_EQ(g_gameMode, 2u);
    EXPECT_EQ(g_selectionType, 0);
    EXPECT_FALSE(House_PoolGet(0)->flags.isAttacked);
    EXPECT_NE(g_tileGroupMap, nullptr);   // the tile set is back

    g_scenarioStartTick = 0;
    uint32_t now = g_timerGame = 20000;
    Game_DelayLevelCheck();
    g_timerGame = now + 300;
    EXPECT_FALSE(Game_CheckLevelEnd());
    g_timerGame = now + 301;
    EXPECT_TRUE(Game_CheckLevelEnd());
}

TEST(Campaign, VictoryRaisesTheStepAndGoesOn) {
    LevelEnd level(true, 2);
    Game_EndScenario();
    EXPECT_EQ(g_campaignId, 3);
    EXPECT_EQ(g_gameMode, 2u);
    EXPECT_FALSE(House_PoolGet(0)->flags.isAttacked);
    EXPECT_EQ(g_palette1[0], 9);   // the game palette read again
}

// The victory that raises the step to the last plays the finale and ends
// the program with status 0; so does any end at a step beyond the last, as
// a damaged saved game may carry.
TEST(Campaign, TheLastStepEndsTheProgram) {
    struct Case {
        bool won;
        uint16_t step;
    };
    for (const Case c : {Case{true, 8}, Case{true, 12}, Case{false, 9}}) {
        ExitResult r = Capture_Exit([c] {
            LevelEnd level(c.won, c.step);
            // Keys now and then: those during the finale are discarded when the
            // credits start, the next one ends them.
            for (uint32_t tick = 2000; tick < 10000; tick += 1000) InputScript_Add({{tick, 43, 0, 0}, {tick + 1, 43 | 0x800, 0, 0}});
            Game_EndScenario();
        });
        EXPECT_TRUE(r.exited) << c.won << " " << c.step;
        EXPECT_EQ(r.status, 0) << c.won << " " << c.step << r.err;
    }
}
