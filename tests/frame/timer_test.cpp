#include "frame/timer.h"
#include "tools/virtual_timer.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

int s_calls[4];
void CountA() { s_calls[0]++; }
void CountB() { s_calls[1]++; }
void CountC() { s_calls[2]++; }
void CountD() { s_calls[3]++; }

void ResetCalls()
{
    for (int &c : s_calls) c = 0;
}

// Each test starts with no callback registered and no call counted, as a new
// process does, and ends with the timer stopped.
struct StoppedTimer : testing::Test {
    void SetUp() override
    {
        Timer_Uninit();
        ResetCalls();
    }
    void TearDown() override { Timer_Uninit(); }
};
using TimerDispatch = StoppedTimer;
using TimerWait = StoppedTimer;
using TimerCounters = StoppedTimer;
using TimerRealTime = StoppedTimer;

}  // namespace

// Entries: catch-up 8333, catch-up 16666, skip-late 16666, each run starting
// from fresh entries so the counts depend on the elapsed time alone.
TEST_F(TimerDispatch, CallsPerElapsedTime)
{
    struct Case {
        uint32_t elapsedMs;
        int sequencer, tick, display;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {5, 0, 0, 0}, {8, 0, 0, 0}, {17, 2, 1, 1}, {50, 6, 3, 1}, {1000, 120, 60, 1},
        {5000, 120, 60, 1},  // a long stall is paid back for one second only
    };
    VirtualTimer_Install(17);
    for (const Case &c : cases) {
        Timer_Uninit();
        Timer_Add(CountA, 8333, 0);
        Timer_Add(CountB, 16666, 0);
        Timer_Add(CountC, 16666, 1);
        Timer_Init();
        ResetCalls();
        VirtualTimer_Advance(c.elapsedMs);
        Timer_RunCallbacks(0);
        EXPECT_EQ(s_calls[0], c.sequencer) << c.elapsedMs;
        EXPECT_EQ(s_calls[1], c.tick) << c.elapsedMs;
        EXPECT_EQ(s_calls[2], c.display) << c.elapsedMs;
    }
    Timer_Uninit();
}

TEST_F(TimerDispatch, PeriodsAccumulateOverRuns)
{
    VirtualTimer_Install(17);
    Timer_Add(CountB, 16666, 0);
    Timer_Init();
    for (int i = 0; i < 10; i++) {
        VirtualTimer_Advance(5);
        Timer_RunCallbacks(0);
    }
    EXPECT_EQ(s_calls[1], 3);  // 50 ms in steps of 5
    Timer_Uninit();
}

TEST_F(TimerDispatch, SecondRunAdvancesSkipLateEntriesWithoutCalling)
{
    VirtualTimer_Install(17);
    Timer_Add(CountB, 16666, 0);
    Timer_Add(CountC, 16666, 1);
    Timer_Init();
    VirtualTimer_Advance(20);
    Timer_RunCallbacks(1);
    EXPECT_EQ(s_calls[1], 1);
    EXPECT_EQ(s_calls[2], 0);
    // The dropped period is gone: 13 ms more is not yet due.
    VirtualTimer_Advance(12);
    Timer_RunCallbacks(0);
    EXPECT_EQ(s_calls[2], 0);
    Timer_Uninit();
}

namespace {

void RemoveSelf()
{
    s_calls[0]++;
    Timer_Remove(RemoveSelf);
}

void RemoveD()
{
    s_calls[1]++;
    Timer_Remove(CountD);
}

void AddMany()
{
    s_calls[2]++;
    for (int i = 0; i < 5; i++) Timer_Add(CountA, 1000000, 0);
}

}  // namespace

TEST_F(TimerDispatch, CallbacksEditTheListDuringARun)
{
    VirtualTimer_Install(17);
    Timer_Add(RemoveSelf, 8333, 0);  // would be called 6 times in 50 ms
    Timer_Add(RemoveD, 1000, 0);
    Timer_Add(CountD, 1000, 0);
    Timer_Init();
    VirtualTimer_Advance(50);
    Timer_RunCallbacks(0);
    // CountD moved into the gap RemoveSelf left, so this walk passed it by,
    // and RemoveD then removed it.
    EXPECT_EQ(s_calls[0], 1);
    EXPECT_EQ(s_calls[1], 1);
    EXPECT_EQ(s_calls[3], 0);
    VirtualTimer_Advance(1);
    Timer_RunCallbacks(0);
    EXPECT_EQ(s_calls[1], 2);
    EXPECT_EQ(s_calls[3], 0);
    Timer_Uninit();

    ResetCalls();
    Timer_Add(AddMany, 0, 0);  // interval 0: called on every run
    Timer_Init();
    Timer_RunCallbacks(0);
    Timer_RunCallbacks(0);
    EXPECT_EQ(s_calls[2], 2);
    Timer_Uninit();
}

TEST_F(TimerDispatch, RemoveTakesOnlyTheFirstOfTwo)
{
    VirtualTimer_Install(17);
    Timer_Add(CountA, 0, 0);
    Timer_Add(CountA, 0, 0);
    Timer_Remove(CountA);
    Timer_Init();
    Timer_RunCallbacks(0);
    EXPECT_EQ(s_calls[0], 1);
    Timer_Uninit();
}

TEST_F(TimerWait, WarnsAboutMissedPeriods)
{
    VirtualTimer_Install(17);
    Timer_Init();
    VirtualTimer_Advance(50);
    testing::internal::CaptureStderr();
    Timer_WaitForTick();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s_timer_count = 6\n");
    testing::internal::CaptureStderr();
    Timer_WaitForTick();  // one 17 ms step: two periods
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s_timer_count = 2\n");
    Timer_Uninit();
}

TEST_F(TimerWait, WaitsThatCanNeverEndReturnAtOnce)
{
    VirtualTimer_Install(17);
    Timer_WaitForTick();  // not armed
    EXPECT_EQ(VirtualTimer_BlockingWaits(), 0u);
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_Init();
    Timer_Uninit();
    Timer_Sleep(10);
    EXPECT_EQ(VirtualTimer_BlockingWaits(), 0u);
}

namespace {

void NestedWait()
{
    s_calls[0]++;
    Timer_WaitForTick();
    Timer_Sleep(5);
}

}  // namespace

TEST_F(TimerWait, ACallbackThatWaitsDoesNotNest)
{
    VirtualTimer_Install(17);
    Timer_Add(NestedWait, 0, 0);
    Timer_Init();
    testing::internal::CaptureStderr();
    Timer_WaitForTick();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_calls[0], 1);
    EXPECT_NE(err.find("Timer_Sleep() inside a timed callback\n"), std::string::npos);
    Timer_Uninit();
}

TEST_F(TimerCounters, SleepAndClocks)
{
    VirtualTimer_Install(17);
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_Init();
    Timer_SetTimer(2, 1);
    Timer_SetTimer(1, 1);
    uint32_t start = g_timerSleep;
    testing::internal::CaptureStderr();
    Timer_Sleep(2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_timerSleep, start + 3);

    EXPECT_EQ(Timer_SetTimer(2, 0), 1);
    EXPECT_EQ(Timer_SetTimer(2, 0), 0);
    uint32_t game = g_timerGame, gui = g_timerGUI;
    testing::internal::CaptureStderr();
    Timer_Sleep(10);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_timerGame, game);
    EXPECT_EQ(g_timerGUI, gui + 11);

    g_timerTimeout = 2;
    for (int i = 0; i < 4; i++) Timer_Tick();
    EXPECT_EQ(g_timerTimeout, 0u);
    Timer_Uninit();
}

// The real source: 120 waits are about one second. Loose bounds; a loaded
// machine may skip it with TARMISOL_SKIP_REALTIME set.
TEST_F(TimerRealTime, OneHundredTwentyWaitsTakeAboutASecond)
{
    if (std::getenv("TARMISOL_SKIP_REALTIME") != nullptr) GTEST_SKIP();
    Timer_SetSource(nullptr);
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_Init();
    auto begin = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 120; i++) Timer_WaitForTick();
    testing::internal::GetCapturedStderr();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.8);   // loose: a loaded machine may stall one wait
    EXPECT_GE(g_timerSleep, 50u);
    Timer_Uninit();
}
