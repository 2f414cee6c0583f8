// The whole program on the sample data set, driven as a player would drive
// it: keys and clicks through the window system, pictures of the screens
// written as PNG files into the build directory.
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/tables.h"
#include "gui/gfx.h"
#include "tools/game_run.h"
#include "tools/sampledata.h"
#include "tests/e2e/sample_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// A tree with the sample set as its data directory and a configuration at
// the window's own size.
struct SampleTree : TempTree {
    explicit SampleTree(const std::map<std::string, std::string> &replaced = {})
    {
        SampleData_Link(*this, replaced);
        write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\n");
        ::mkdir(SHOT_DIR, 0755);
        GameRun_SetShotDirectory(SHOT_DIR);
    }
    static constexpr const char *SHOT_DIR = TARMISOL_SHOT_DIR;
};

uint8_t ScreenPixel(int x, int y)
{
    return GFX_GetScreenBuffer(0)[y * 320 + x];
}

// The title picture stands behind the main menu: its plain background
// shows in the corner.
bool MenuShown()
{
    return g_gameMode == 0 && g_canSkipIntro != 0 && ScreenPixel(20, 100) == 12;
}

int s_stage;
uint32_t s_stageTick;

void NextStage(uint32_t tick)
{
    s_stage++;
    s_stageTick = tick;
}

// First run: the intro plays, then the menu; a new game starts a scenario,
// which plays for a while; closing the window ends the program.
void FirstRunDirector(uint32_t tick)
{
    switch (s_stage) {
        case 0:
            if (MenuShown()) {
                GameRun_Note("menu");
                NextStage(tick);
            }
            break;
        case 1:
            if (tick == s_stageTick + 60) {
                GameRun_Shot("menu");
                GameRun_Char('S');
                NextStage(tick);
            }
            break;
        case 2:
            if (g_gameMode == 1) {
                GameRun_Note("playing");
                NextStage(tick);
            }
            break;
        case 3:
            if (tick == s_stageTick + 300) {
                GameRun_Shot("playing");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// Later runs: the menu at once (it flushes the input once it has faded
// in); its exit item ends the program.
void ExitDirector(uint32_t tick)
{
    if (s_stage == 0 && MenuShown()) {
        GameRun_Note("menu after " + std::string(tick < 600 ? "less" : "more") + " than 10 s");
        NextStage(tick);
    } else if (s_stage == 1 && tick == s_stageTick + 60) {
        GameRun_Char('E');
        NextStage(tick);
    }
}

// A new game whose first mission is won by the level-end check once its
// first two minutes are over (a quota of 0); the strategic map then offers
// the next region, which starts the next mission.
void VictoryDirector(uint32_t tick)
{
    const uint32_t played = g_timerGame - g_scenarioStartTick;
    switch (s_stage) {
        case 0:
            if (MenuShown()) NextStage(tick);
            break;
        case 1:
            if (tick == s_stageTick + 60) {
                GameRun_Char('S');
                NextStage(tick);
            }
            break;
        case 2:
            if (g_gameMode == 1) {
                GameRun_Note("mission " + std::to_string(g_scenarioId));
                NextStage(tick);
            }
            break;
        case 3:
            // The victory message waits for a key.
            if (g_campaignId == 1) {
                GameRun_Note("won, step 1");
                NextStage(tick);
            } else if (played >= 7200 && tick % 60 == 0) {
                GameRun_Key(SCANCODE_ENTER);
            }
            break;
        case 4:
            // The strategic map: region 2 is offered.
            if (g_gameMode == 1 && g_scenarioId != 1) {
                GameRun_Note("mission " + std::to_string(g_scenarioId));
                NextStage(tick);
            } else if (tick % 100 == 0) {
                GameRun_Click(8 + 101 + 50, 24 + 20);
            }
            if (tick % 300 == 0) GameRun_Shot("strategic-map-in-game");
            break;
        case 5:
            if (tick == s_stageTick + 120) {
                GameRun_Shot("second-mission");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

}  // namespace

TEST(SampleRun, FirstRunGoesFromTheIntroToAGameAndEndsWhenTheWindowCloses)
{
    SampleTree tree;
    s_stage = 0;
    GameRunOptions options;
    options.director = FirstRunDirector;
    GameRunResult run = GameRun_Run(tree, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"menu", "playing"}));
    EXPECT_TRUE(tree.exists(tree.personal + "/ONETIME.DAT"));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, TheMenuExitEndsTheProgramWithTheFarewell)
{
    SampleTree tree;
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    s_stage = 0;
    GameRunOptions options;
    options.director = ExitDirector;
    GameRunResult run = GameRun_Run(tree, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"menu after less than 10 s"}));
    EXPECT_EQ(run.out, "Thank you for playing the sample.\n");
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, AWonMissionLeadsThroughTheStrategicMapToTheNext)
{
    SampleTree tree({{"SCENH001.INI", SampleData_Scenario(HOUSE_BREVANOTH, 0, 4, 4)}});
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    s_stage = 0;
    GameRunOptions options;
    options.director = VictoryDirector;
    options.tickLimit = 20000;
    GameRunResult run = GameRun_Run(tree, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"mission 1", "won, step 1", "mission 2"}));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}
