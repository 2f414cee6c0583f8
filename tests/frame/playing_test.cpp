// The playing pass: what runs in which selection mode, the music it asks
// for, the keys it handles itself, the selected unit it follows, and a
// scenario started and played headless that gives the same world each time.
#include "audio/driver.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/playing.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "tools/capture.h"
#include "tools/gamescreen_fixture.h"
#include "tools/input_script.h"
#include "tools/scenario_writer.h"
#include "tools/virtual_timer.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void ResetPlaying(uint16_t mode)
{
    WorldFixture_Reset(0);
    g_voiceEnabled = 0;
    g_midiEnabled = 0;
    g_gameMode = 1;
    g_running = 1;
    g_gameWidgets = nullptr;
    g_selectionType = mode;
    g_selectionTypeNext = mode;
    g_scenarioStartTick = 0;
    g_musicAttackRequest = 0;
    InputScript_ResetInput();
}

bool StatusShows(const std::string &text)
{
    for (const StatusSlot &slot : Status_Peek()->slots) {
        if (strstr(slot.text, text.c_str()) != nullptr) return true;
    }
    return false;
}

void Press(uint16_t key)
{
    Input_HandleInput(key);
    Playing_Pass();
    Input_HandleInput(static_cast<uint16_t>(key | INPUT_RELEASE));
}

}  // namespace

// The world loops run only while a game view is shown, and the mode change
// is applied before they are looked at.
TEST(PlayingPass, WorldStepsOnlyInGameViews) {
    GameScreenFiles files;   // entering a game view repaints the screen
    UnitProgram program(kWorldFixtureBattleProgram);
    ASSERT_EQ(program.error, "");
    struct Case {
        uint16_t mode, next;
        bool steps;
    };
    const Case cases[] = {{0, 0, false}, {1, 1, true}, {3, 3, true}, {4, 4, true}, {5, 5, false},
                          {4, 0, false}, {0, 4, true}};
    for (const Case &c : cases) {
        ResetPlaying(c.mode);
        Unit *a = WorldFixture_Unit(UNIT_TANK, 0, 20, 20, 64);
        Unit *b = WorldFixture_Unit(UNIT_TANK, 1, 23, 20, 192);
        ASSERT_TRUE(a && b);
        if (c.mode == 3) g_selectedUnit = a;
        Unit_ChangeAction(a, ACTION_GUARD);
        Unit_ChangeAction(b, ACTION_GUARD);
        g_selectionTypeNext = c.next;
        g_musicAttackRequest = 0;   // the two sighted each other: attack music would draw a number
        uint64_t before = WorldFixture_Digest();
        for (g_timerGame = 1; g_timerGame < 200; g_timerGame++) Playing_Pass();
        EXPECT_EQ(WorldFixture_Digest() != before, c.steps) << c.mode << " -> " << c.next;
        EXPECT_EQ(g_selectionType, c.next == 3 && g_selectedUnit == nullptr ? 4 : c.next);
    }
}

TEST(PlayingPass, MusicChoice) {
    ResetPlaying(4);
    g_timerGUI = 1000;

    // The option off: the silence track every time, and no attack pending.
    g_gameOptions.musicOn = 0;
    g_musicAttackRequest = 1;
    EXPECT_EQ(Playing_ChooseMusic(false), 2);
    EXPECT_EQ(g_musicAttackRequest, 0);

    // An attack request: one of the attack tracks, and the background waits.
    g_gameOptions.musicOn = 1;
    g_midiEnabled = 1;
    for (int i = 0; i < 40; i++) {
        g_musicAttackRequest = 1;
        uint16_t music = Playing_ChooseMusic(true);
        EXPECT_GE(music, 17);
        EXPECT_LE(music, 22);
        EXPECT_EQ(g_musicAttackRequest, -1);
    }
    g_timerGUI += 300;
    EXPECT_EQ(Playing_ChooseMusic(false), PLAYING_NO_MUSIC);
    EXPECT_EQ(g_musicAttackRequest, 0);

    // A background track once the time is past, when nothing plays and MIDI is on.
    g_timerGUI += 1;
    EXPECT_EQ(Playing_ChooseMusic(true), PLAYING_NO_MUSIC);
    g_midiEnabled = 0;
    EXPECT_EQ(Playing_ChooseMusic(false), PLAYING_NO_MUSIC);
    g_midiEnabled = 1;
    uint16_t music = Playing_ChooseMusic(false);
    EXPECT_GE(music, 8);
    EXPECT_LE(music, 16);
    EXPECT_EQ(Playing_ChooseMusic(false), PLAYING_NO_MUSIC);   // the next one waits 300 ticks
}

TEST(PlayingPass, KeypadKeysScrollTheView) {
    struct Case {
        uint16_t key;
        int dx, dy;
    };
    const Case cases[] = {
        {96, 0, -1}, {101, 1, -1}, {102, 1, 0}, {103, 1, 1}, {98, 0, 1}, {93, -1, 1}, {92, -1, 0}, {91, -1, -1},
        {96 | INPUT_ALT, 0, -1}, {93 | INPUT_ALT | INPUT_SHIFT, -1, 1},
        {96 | INPUT_SHIFT, 0, 0}, {102 | INPUT_CONTROL, 0, 0}, {102 | INPUT_ALT | INPUT_CONTROL, 0, 0}, {30, 0, 0},
    };
    for (const Case &c : cases) {
        ResetPlaying(4);
        g_tacticalPos = g_tacticalPosNext = WorldFixture_Tile(20, 20);
        Press(c.key);
        EXPECT_EQ(g_tacticalPosNext, WorldFixture_Tile(20 + c.dx, 20 + c.dy)) << std::hex << c.key;
    }
    // Not without a game view.
    ResetPlaying(0);
    g_tacticalPos = g_tacticalPosNext = WorldFixture_Tile(20, 20);
    Press(96);
    EXPECT_EQ(g_tacticalPosNext, WorldFixture_Tile(20, 20));
}

// Tab walks forward through the units in view, Shift+Tab back; with
// nothing selected the first one counts as the current one.
TEST(PlayingPass, TabCyclesTheSelection) {
    ResetPlaying(4);
    g_tacticalPos = g_tacticalPosNext = WorldFixture_Tile(20, 20);
    Unit *units[3];
    for (int i = 0; i < 3; i++) {
        units[i] = WorldFixture_Unit(UNIT_TANK, 0, 22 + 2 * i, 22);
        ASSERT_NE(units[i], nullptr);
    }
    Press(16);
    EXPECT_EQ(g_selectedUnit, units[1]);
    Press(16);
    EXPECT_EQ(g_selectedUnit, units[2]);
    Press(16 | INPUT_SHIFT);
    EXPECT_EQ(g_selectedUnit, units[1]);
    Press(16 | INPUT_CONTROL);
    EXPECT_EQ(g_selectedUnit, units[1]);
}

// The map cursor follows the selected unit unless a target is being chosen;
// its status line comes back only after 300 game ticks.
TEST(PlayingPass, FollowsTheSelectedUnit) {
    ResetPlaying(3);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 30, 30);
    ASSERT_NE(u, nullptr);
    g_selectedUnit = u;
    g_mapCursorPosNext = WorldFixture_Tile(5, 5);
    const std::string name = g_houseTypeInfo[0].name;

    g_timerGame = 10;
    Playing_Pass();
    EXPECT_EQ(g_mapCursorPosNext, WorldFixture_Tile(30, 30));
    EXPECT_TRUE(StatusShows(name));

    Status_PostMessage(nullptr, -1);
    g_timerGame = 310;
    for (int i = 0; i < 20; i++) Playing_Pass();   // the game clock stands still
    EXPECT_FALSE(StatusShows(name));
    g_timerGame = 311;
    Playing_Pass();
    EXPECT_TRUE(StatusShows(name));

    g_selectionType = g_selectionTypeNext = 1;
    g_mapCursorPosNext = WorldFixture_Tile(5, 5);
    Playing_Pass();
    EXPECT_EQ(g_mapCursorPosNext, WorldFixture_Tile(5, 5));
}

// With the program ending, the pass neither checks the level end nor waits.
TEST(PlayingPass, EndsAtOnceWhenTheProgramStops) {
    ResetPlaying(4);
    g_scenario.winFlags = 1;   // no enemy structure stands
    g_timerGame = 8000;
    g_running = 0;
    Playing_Pass();
    EXPECT_EQ(g_gameMode, 1u);
}

// A scenario file started by the pass in mode 2 and played headless for
// 3000 game ticks gives the same world in two fresh processes.
TEST(PlayingPass, HeadlessScenarioRunIsRepeatable) {
    UnitProgram program(kWorldFixtureBattleProgram);
    ASSERT_EQ(program.error, "");
    GameScreenFiles files;
    files.tree.write(std::string("data/SCEN") + House_FileLetter(0) + "001.INI", ScenarioWriter_Skirmish());

    auto run = [] {
        ASSERT_TRUE(File_Init());
        ResetPlaying(0);
        House_PoolClear();
        g_debugSkipDialogs = 1;
        Game_AllocReadBuffer(20000);   // the lines of a section are listed there
        g_playerHouseId = 0;
        g_scenarioId = 1;
        g_gameMode = 2;
        VirtualTimer_InstallPeriodic();
        Timer_Init();
        Timer_Add(Timer_Tick, 16666, 0);
        Timer_SetTimer(1, 1);
        Timer_SetTimer(2, 1);

        Playing_Pass();
        if (g_gameMode != 1 || g_selectionType != 4) return;
        uint64_t start = WorldFixture_Digest();
        uint32_t end = g_timerGame + 3000;
        for (int pass = 0; pass < 20000 && g_timerGame < end; pass++) Playing_Pass();
        fprintf(stderr, "start %llx end %llx ticks %u\n", static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(WorldFixture_Digest()), static_cast<unsigned>(g_timerGame));
    };
    auto result = [](const ExitResult &r) {
        size_t at = r.err.find("start ");
        return at == std::string::npos ? std::string() : r.err.substr(at, r.err.find('\n', at) - at);
    };
    ExitResult first = Capture_Exit(run);
    ExitResult second = Capture_Exit(run);
    ASSERT_TRUE(first.exited);
    EXPECT_EQ(first.status, 0);
    ASSERT_NE(result(first), "") << first.err;
    EXPECT_EQ(result(first), result(second));

    unsigned long long start = 0, end = 0;
    ASSERT_EQ(sscanf(result(first).c_str(), "start %llx end %llx", &start, &end), 2);
    EXPECT_NE(start, end) << result(first);   // the world did move
}
