#include "frame/file.h"
#include "frame/input.h"
#include "frame/inputlog.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "tools/capture.h"
#include "tools/input_script.h"
#include "tools/inputlog_writer.h"
#include "tools/temptree.h"
#include "tools/virtual_timer.h"
#include "world/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::ostream &operator<<(std::ostream &os, const InputLogRecord &r)
{
    return os << "{0x" << std::hex << r.value << std::dec << " +" << r.delay << " (" << r.x << ", " << r.y << ")}";
}

namespace {

constexpr uint16_t RELEASE = INPUT_RELEASE;

struct Event {
    uint16_t value;
    uint32_t tick;
    uint16_t clickX = 0, clickY = 0;
    bool operator==(const Event &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << "{0x" << std::hex << e.value << std::dec << " at " << e.tick << " (" << e.clickX << ", " << e.clickY << ")}";
}

struct InputLog : testing::Test {
    TempTree tree;
    uint32_t tick = 0;

    void SetUp() override
    {
        ASSERT_TRUE(File_Init());
        // What an earlier test queued or held is not this session's.
        InputScript_ResetInput();
        Mouse_Init();
        g_cursorDisabled = 0;
        Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);
    }
    void TearDown() override
    {
        Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");
        File_Uninit();
    }
    void Tick(uint32_t n = 1)
    {
        for (uint32_t i = 0; i < n; i++) {
            Timer_Tick();
            tick++;
        }
    }
    // What a game pass does: take the events that are there, then a tick.
    std::vector<Event> Run(uint32_t ticks)
    {
        std::vector<Event> got;
        for (uint32_t t = 0; t < ticks; t++) {
            while (Input_IsInputAvailable()) {
                uint16_t v = Input_Wait();
                bool click = (v & 0xFF) == KEY_MOUSE_LEFT || (v & 0xFF) == KEY_MOUSE_RIGHT;
                got.push_back({v, tick, click ? g_mouseClickX : uint16_t(0), click ? g_mouseClickY : uint16_t(0)});
            }
            Tick();
        }
        return got;
    }
    Bytes LogFile() { return tree.read(tree.personal + "/TOLM.LOG"); }
    void WriteLog(const Bytes &bytes) { tree.write(tree.personal + "/TOLM.LOG", bytes); }
};

}  // namespace

// A session through the real paths: pointer reports from the back end, key
// scancodes, a repeat, Scroll Lock. The file holds it record by record, and a
// replay hands the same events to the game at the same ticks, with the same
// random numbers.
TEST_F(InputLog, RecordedSessionReplaysTheSameEventsAtTheSameTicks)
{
    g_timerInput = 77;   // ticks since start-up: the first record's delay
    Input_SetLogMode(INPUT_LOG_RECORD, "TOLM.LOG");
    uint16_t recordedLcg[3] = {Random_LcgRange(0, 999), Random_LcgRange(0, 999), Random_LcgRange(0, 999)};

    std::vector<Event> live;
    auto takeLive = [&] {
        while (Input_IsInputAvailable()) {
            uint16_t v = Input_Wait();
            bool click = (v & 0xFF) == KEY_MOUSE_LEFT;
            live.push_back({v, tick, click ? g_mouseClickX : uint16_t(0), click ? g_mouseClickY : uint16_t(0)});
        }
    };
    Tick(5);
    Mouse_HandleHostEvent(100, 50, 0, 0);
    Tick(3);
    Mouse_HandleHostEvent(100, 50, 1, 0);
    takeLive();
    Tick(2);
    Mouse_HandleHostEvent(100, 50, 0, 0);
    takeLive();
    Tick(2);
    Input_HandleScancode(0x1E);   // a
    takeLive();
    Tick(1);
    Input_HandleScancode(0x1E);   // the repeat
    Input_HandleScancode(0x46);   // Scroll Lock
    Input_HandleScancode(0xC6);
    takeLive();
    Tick(2);
    Input_HandleScancode(0x9E);
    takeLive();
    Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");

    const std::vector<InputLogRecord> expected = {
        {45, 77, 160, 100}, {45, 5, 100, 50}, {65, 3, 100, 50}, {65 | RELEASE, 2, 100, 50},
        {31, 2}, {31, 1}, {31 | RELEASE, 2},
    };
    Bytes file = LogFile();
    EXPECT_EQ(file.size(), 4u * 8 + 3u * 4);
    EXPECT_EQ(InputLog_Parse(file), expected);
    std::vector<Event> expectedLive = {
        {65, 8, 100, 50}, {65 | RELEASE, 10, 100, 50}, {31, 12}, {31, 13}, {125, 13}, {125 | RELEASE, 13}, {31 | RELEASE, 15},
    };
    ASSERT_EQ(live, expectedLive);
    expectedLive.erase(expectedLive.begin() + 4, expectedLive.begin() + 6);   // Scroll Lock is never recorded

    // The replay starts somewhere else, at another time, with other seeds.
    Random_SeedLcg(999);
    Random_SeedShift(7);
    g_mouseX = 5;
    g_mouseY = 5;
    g_timerInput = 1234;
    uint32_t start = tick;
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    EXPECT_EQ(Input_GetLogMode(), INPUT_LOG_REPLAY);
    EXPECT_EQ(g_mouseX, 160);   // where the recording started
    EXPECT_EQ(g_mouseY, 100);
    uint16_t replayedLcg[3] = {Random_LcgRange(0, 999), Random_LcgRange(0, 999), Random_LcgRange(0, 999)};
    EXPECT_TRUE(std::equal(recordedLcg, recordedLcg + 3, replayedLcg));

    std::vector<Event> replayed = Run(20);
    for (Event &e : replayed) e.tick -= start;
    EXPECT_EQ(replayed, expectedLive);
    EXPECT_EQ(g_mouseX, 100);
    EXPECT_EQ(Input_GetLogMode(), INPUT_LOG_NONE);   // ran out: live input again
}

TEST_F(InputLog, BothModesSeedTheShiftRegister)
{
    for (uint8_t mode : {INPUT_LOG_RECORD, INPUT_LOG_REPLAY}) {
        if (mode == INPUT_LOG_REPLAY) WriteLog(InputLog_Write({{45, 0, 1, 1}, {31, 1}}));
        Random_SeedShift(1);
        Input_SetLogMode(mode, "TOLM.LOG");
        EXPECT_EQ(Input_GetLogMode(), mode);
        const uint8_t first[] = {0x96, 0x04, 0x9D, 0x71};
        for (uint8_t b : first) EXPECT_EQ(Random_ShiftByte(), b) << int(mode);
        Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");
    }
}

TEST_F(InputLog, MissingFileLeavesTheModeAsItWas)
{
    g_timerInput = 40;
    StderrCapture err;
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    EXPECT_EQ(err.text(), "Cannot open 'TOLM.LOG', replay log is impossible.\n");
    EXPECT_EQ(Input_GetLogMode(), INPUT_LOG_NONE);
    EXPECT_EQ(g_timerInput, 40u);
    Input_HandleScancode(0x1E);
    EXPECT_EQ(Input_Wait(), 31);
}

// A damaged recording ends the replay with one warning wherever it breaks;
// the events before the break still come, then the live queue serves.
TEST_F(InputLog, DamagedRecordingEndsTheReplayAndLiveInputGoesOn)
{
    const Bytes whole = InputLog_Write({{45, 9, 10, 10}, {31, 2}, {65, 1, 20, 30}, {32, 1}});
    struct Case {
        const char *what;
        Bytes file;
        std::vector<uint16_t> replayed;
    };
    const Case cases[] = {
        {"empty", {}, {17}},   // over at once: the key typed is live
        {"end of file", whole, {31, 65, 32}},
        {"short value", Bytes(whole.begin(), whole.end() - 2), {31, 65}},
        {"short position", Bytes(whole.begin(), whole.begin() + 12 + 6), {31}},
        {"zero value", InputLog_Write({{45, 0, 1, 1}, {31, 1}, {0, 1}, {32, 1}}), {31}},
    };
    for (const Case &c : cases) {
        WriteLog(c.file);
        StderrCapture err;
        Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
        Input_HandleScancode(0x10);   // typed while the replay runs: stale at its end
        std::vector<uint16_t> got;
        for (const Event &e : Run(10)) got.push_back(e.value);
        EXPECT_EQ(got, c.replayed) << c.what;
        EXPECT_EQ(err.text(), "Input_ReadInputFromFile(): File_Read() error.\n") << c.what;
        EXPECT_EQ(Input_GetLogMode(), INPUT_LOG_NONE) << c.what;
        EXPECT_EQ(Input_IsInputAvailable(), 0) << c.what;
        Input_HandleScancode(0x11);
        EXPECT_EQ(Input_Wait(), 18) << c.what;
        EXPECT_EQ(Input_Test(31), 0) << c.what;   // no key held over from the replay
    }
}

TEST_F(InputLog, ReplayedButtonsHoldTheKeyMapUntilTheirRelease)
{
    WriteLog(InputLog_Write({{45, 500, 1, 1}, {65, 2, 40, 60}, {65 | RELEASE, 3, 41, 61}}));
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    Mouse_HandleHostEvent(200, 150, 0, 1);   // the real pointer is ignored
    EXPECT_EQ(g_mouseX, 1);
    EXPECT_EQ(Input_Test(KEY_MOUSE_LEFT), 0);
    Tick(2);
    ASSERT_TRUE(Input_IsInputAvailable());
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_LEFT);
    EXPECT_EQ(g_mouseClickX, 40);
    EXPECT_EQ(g_mouseClickY, 60);
    EXPECT_EQ(g_mouseX, 40);
    EXPECT_EQ(Mouse_GetButtons(), 1);
    Tick(2);
    EXPECT_FALSE(Input_IsInputAvailable());
    EXPECT_EQ(Input_Test(KEY_MOUSE_LEFT), 1);   // held until the release is due and taken
    Tick(1);
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_LEFT | RELEASE);
    EXPECT_EQ(Input_Test(KEY_MOUSE_LEFT), 0);
    EXPECT_EQ(Mouse_GetButtons(), 0);
}

// Several pointer reports of one tick are recorded with delay 0; the replay
// applies them together, so the click after them is not held back.
TEST_F(InputLog, MovesDueTogetherAreAppliedTogether)
{
    WriteLog(InputLog_Write({{45, 0, 1, 1}, {45, 4, 10, 10}, {45, 0, 11, 11}, {45, 0, 12, 12}, {66, 0, 12, 12}}));
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    Tick(3);
    EXPECT_FALSE(Input_IsInputAvailable());
    EXPECT_EQ(g_mouseX, 1);
    Tick(1);
    EXPECT_TRUE(Input_IsInputAvailable());
    EXPECT_EQ(g_mouseX, 12);
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_RIGHT);
}

// A record nobody asks for in time (a screen that reads no input for a
// while) is taken late; the ones after it still come at their recorded ticks.
TEST_F(InputLog, ARecordTakenLateDoesNotDelayTheNext)
{
    WriteLog(InputLog_Write({{45, 0, 1, 1}, {31, 2}, {32, 5}, {45, 0, 50, 60}, {66, 1, 50, 60}}));
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    Tick(4);
    EXPECT_EQ(Run(10), (std::vector<Event>{{31, 4}, {32, 7}, {66, 8, 50, 60}}));
}

// A flush discarded what was queued when the game was recorded; the replay
// discards the same records.
TEST_F(InputLog, FlushDiscardsTheRecordsAlreadyDue)
{
    WriteLog(InputLog_Write({{45, 0, 1, 1}, {31, 2}, {32, 0}, {33, 5}}));
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    Tick(2);
    Input_Flush();
    EXPECT_EQ(Input_Test(32), 1);   // the discarded press still reached the key map
    std::vector<uint16_t> got;
    for (const Event &e : Run(10)) got.push_back(e.value);
    EXPECT_EQ(got, std::vector<uint16_t>{33});
}

// Waiting readers get the replayed event at its tick, not before.
TEST_F(InputLog, WaitingReadersWaitForTheRecordedTick)
{
    VirtualTimer_InstallPeriodic();
    Timer_Init();
    Timer_Add(Timer_Tick, 16666, 0);
    WriteLog(InputLog_Write({{45, 0, 1, 1}, {30, 6}, {31, 4}}));
    Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
    uint32_t start = g_timerSleep;
    EXPECT_EQ(Input_WaitForChar(), 'a');   // Caps Lock gives no character and is skipped
    EXPECT_EQ(g_timerSleep - start, 10u);
    Timer_Uninit();
}

TEST_F(InputLog, StoppingClosesTheFileAndTheReleaseFlag)
{
    Input_SetLogMode(INPUT_LOG_RECORD, "TOLM.LOG");
    Input_HandleScancode(0x1E);
    Input_HandleScancode(0x9E);
    EXPECT_EQ(Input_Wait(), 31);
    EXPECT_EQ(Input_Wait(), 31 | RELEASE);   // releases queue while recording
    Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");
    Input_HandleScancode(0x1E);
    Input_HandleScancode(0x9E);
    EXPECT_EQ(Input_Wait(), 31);
    EXPECT_FALSE(Input_IsInputAvailable());
    EXPECT_EQ(InputLog_Parse(LogFile()).size(), 3u);
}
