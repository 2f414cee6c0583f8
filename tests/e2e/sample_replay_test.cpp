// A game played with the mouse on the sample set, recorded into "TOLM.LOG"
// by one run of the program and replayed from it by another: the house
// chosen on its emblem, a tank selected and sent, a refinery ordered from
// the yard, then the world left to run. The replay has to come to the same
// world at the same ticks, and the game has to take every input (the clicks
// and what the keys and clicks led to) at the interface tick at which the
// recorded game took it.
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/panel.h"
#include "gui/viewport.h"
#include "tests/e2e/sample_game.h"
#include "tools/game_run.h"
#include "tools/settingsfile.h"
#include "tools/world_fixture.h"
#include "world/object.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The recording plays until then; both runs end there.
constexpr uint32_t PLAYED_TICKS = 3600;

bool s_recording;
uint32_t s_lastDigestAt;
std::string s_seen;

// What the program made of its input, noted on the interface tick at which
// it changed: the last click it took, the map cursor, and what the player's
// choices led to.
void NoteWhatChanged()
{
    const uint16_t unit = g_selectedUnit != nullptr ? g_selectedUnit->o.index : 0xFFFF;
    const Structure *placed = Structure_AtPackedTile(19 * 64 + 24);
    const std::string seen = "click " + std::to_string(g_mouseClickX) + "," + std::to_string(g_mouseClickY) +
                             " cursor " + std::to_string(g_mapCursorPos) + " mode " + std::to_string(g_gameMode) +
                             " house " + std::to_string(g_playerHouseId) + " selection " +
                             std::to_string(g_selectionType) + " unit " + std::to_string(unit) + " label " +
                             std::to_string(g_productionLabel) + " placed " +
                             (placed != nullptr ? g_structureTypeInfo[placed->o.type].o.name : "-");
    if (seen == s_seen) return;
    s_seen = seen;
    GameRun_Note("gui " + std::to_string(g_timerGUI) + ": " + seen);
}

// The player's part, in the recording only, one step after the other: the
// house on its emblem, "Yes" to the advisor, "Proceed" in the briefing; the
// tank sent with the Move button; at the yard a refinery ordered (refused
// once for want of concrete), built and placed beside the base.
struct Step {
    uint32_t after;          // ticks after the previous step, once its wait is over
    bool (*ready)();         // waits for this first, when set
    void (*act)();
    bool (*done)() = nullptr;   // when set, the act comes again until this holds
};

const Step s_steps[] = {
    {0, [] { return g_gameMode == 3 && ScreenPixel(256, 100) == 146; }, [] { GameRun_Click(256, 100); }},
    {0, [] { return g_gameMode == 3 && ScreenPixel(210, 12) == 146; }, [] { GameRun_Click(180, 174); }},
    {60, [] { return g_gameMode == 2; }, [] { GameRun_Char('P'); }, [] { return g_gameMode == 1; }},
    {60, nullptr, [] { GameRun_Click(ViewX(25), ViewY(21)); }},   // the tank
    {30, nullptr, [] { GameRun_Click(286, 92); }},   // the panel's Move button
    {30, nullptr, [] { GameRun_Click(ViewX(26), ViewY(24)); }},
    {120, nullptr, [] { GameRun_Click(ViewX(19), ViewY(19)); }},   // the yard
    {60, nullptr, [] { GameRun_Key(SCANCODE_ENTER); }},   // its hint
    {60, nullptr, [] { GameRun_Click(272, 62); }},   // the portrait: the factory window
    {60, nullptr, [] { GameRun_Click(88, 68); }},   // its second row
    {90, nullptr, [] { GameRun_Char('B'); }},   // "Build it"
    {30, nullptr, [] { GameRun_Key(SCANCODE_ENTER); }},   // refused without concrete
    {60, nullptr, [] { GameRun_Click(272, 62); }},
    {60, nullptr, [] { GameRun_Click(88, 68); }},
    {90, nullptr, [] { GameRun_Char('B'); }},
    {30, [] { return g_productionLabel == 38; }, [] { GameRun_Click(275, 100); }},   // ready: placing it
    {30, [] { return g_selectionType == 2; }, [] { GameRun_Click(ViewX(24), ViewY(19)); }},
};

void Play(uint32_t tick)
{
    const size_t step = static_cast<size_t>(s_stage - 2);
    if (step >= std::size(s_steps)) return;
    const Step &next = s_steps[step];
    if (tick < s_stageTick + next.after) return;
    if (next.done != nullptr && next.done()) {
        NextStage(tick);
        return;
    }
    if (next.ready != nullptr && (!next.ready() || tick % 30 != 0)) return;
    next.act();
    if (next.done != nullptr) return;
    NextStage(tick);
}

// Before the log starts (the menu) both runs press the same keys; from the
// house choice on only the recording plays, and the replay watches.
void Director(uint32_t tick)
{
    SkipTheIntro(tick);
    if (s_stage == 0 && MenuShown()) {
        NextStage(tick);
        return;
    }
    if (s_stage == 1 && tick == s_stageTick + 60) {
        GameRun_Char('S');
        NextStage(tick);
        return;
    }
    if (s_stage < 2) return;
    NoteWhatChanged();
    const uint32_t played = g_gameMode == 1 ? g_timerGame - g_scenarioStartTick : 0;
    if (g_gameMode == 1 && played >= s_lastDigestAt + 300) {
        s_lastDigestAt = played - played % 300;
        GameRun_Note("world " + std::to_string(WorldFixture_Digest()) + " at game tick " + std::to_string(played) +
                     " gui " + std::to_string(g_timerGUI));
        if (played >= PLAYED_TICKS) {
            GameRun_Close();
            s_stage = 99;
        }
    }
    if (s_recording && !GameRun_EventsPending()) Play(tick);
}

// One game recorded by a run of the program and replayed by the next (each
// a new process), with the sounds option given and the audio driver of the
// environment.
struct RecordAndReplay {
    GameRunResult runs[2];
    Bytes log;

    RecordAndReplay(const SampleTree &tree, uint16_t soundsOn)
    {
        tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
        tree.write(tree.personal + "/OPTIONS.CFG", OptionsFile_Build({0, soundsOn, 2, 1, 0}));
        GameRunOptions options;
        options.director = Director;
        for (int mode : {1, 2}) {
            tree.write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\ndebug_log_game=" + std::to_string(mode) + "\r\n");
            s_recording = mode == 1;
            s_stage = 0;
            s_lastDigestAt = 0;
            s_seen.clear();
            runs[mode - 1] = GameRun_Run(tree, options);
            if (mode == 1) log = tree.read(tree.personal + "/TOLM.LOG");
        }
    }

    // The replay sees what the recording saw, note for note; past its last
    // record it says so once and the game goes on with live input.
    void ExpectTheSameGame() const
    {
        const GameRunResult &recorded = runs[0], &replayed = runs[1];
        EXPECT_EQ(recorded.status, 0);
        EXPECT_EQ(replayed.status, 0);
        EXPECT_GT(log.size(), 200u);
        for (size_t i = 0; i < recorded.notes.size() && i < replayed.notes.size(); i++) {
            if (recorded.notes[i] != replayed.notes[i]) {
                ADD_FAILURE() << "first difference, note " << i << ":\n  recorded " << recorded.notes[i] << "\n  replayed "
                              << replayed.notes[i];
                break;
            }
        }
        EXPECT_EQ(recorded.notes, replayed.notes);
        std::vector<std::string> errors = recorded.errors;
        errors.push_back("Input_ReadInputFromFile(): File_Read() error.");
        EXPECT_EQ(replayed.errors, errors);
    }
};

// The notes end with the refinery placed and the world's digest past the
// played ticks.
bool PlayedThrough(const std::vector<std::string> &notes)
{
    bool placed = false;
    for (const std::string &note : notes) placed = placed || note.ends_with("placed Refinery");
    return placed && !notes.empty() && notes.back().starts_with("world ") &&
           notes.back().find(" at game tick " + std::to_string(PLAYED_TICKS) + " ") != std::string::npos;
}

// SDL's disk audio driver for the runs of a test, writing at the pace of
// the sound into `path`; the environment is put back afterwards.
struct DiskAudioDriver {
    static constexpr const char *VARIABLES[2] = {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"};
    std::string saved[2];
    bool had[2] = {};

    explicit DiskAudioDriver(const std::string &path)
    {
        for (int i = 0; i < 2; i++) {
            const char *value = std::getenv(VARIABLES[i]);
            had[i] = value != nullptr;
            if (had[i]) saved[i] = value;
        }
        setenv(VARIABLES[0], "disk", 1);
        setenv(VARIABLES[1], path.c_str(), 1);
    }
    ~DiskAudioDriver()
    {
        for (int i = 0; i < 2; i++) {
            if (had[i]) setenv(VARIABLES[i], saved[i].c_str(), 1);
            else unsetenv(VARIABLES[i]);
        }
    }
};

}  // namespace

TEST(SampleReplay, AGameWithTheMouseAndSoundsReplaysInANewProcess)
{
    SampleTree tree;
    RecordAndReplay game(tree, 1);
    EXPECT_TRUE(PlayedThrough(game.runs[0].notes)) << testing::PrintToString(game.runs[0].notes);
    game.ExpectTheSameGame();
}

TEST(SampleReplay, AGameWithoutSoundsOnTheDiskDriverReplaysInANewProcess)
{
    SampleTree tree;
    DiskAudioDriver disk(tree.path("audio.raw"));
    RecordAndReplay game(tree, 0);
    EXPECT_TRUE(PlayedThrough(game.runs[0].notes)) << testing::PrintToString(game.runs[0].notes);
    EXPECT_TRUE(tree.exists("audio.raw"));
    game.ExpectTheSameGame();
}
