/*
 * Serves the timer module a counter of microseconds that starts at one second and that installing
 * does not rewind. A blocking wait or an explicit advance moves it, and the periods function turns
 * the distance from the last consumed period into a count.
 */
#include "tools/virtual_timer.h"

#include "frame/timer.h"

static uint64_t s_nowUs = 1000000;
static uint64_t s_lastPeriodUs = 1000000;
static uint32_t s_stepUs = 8333;
static uint32_t s_blockingWaits;

static uint32_t VirtualTimer_Now() { return static_cast<uint32_t>(s_nowUs / 1000); }
static bool VirtualTimer_Start()
{
    s_lastPeriodUs = s_nowUs;
    return true;
}
static void VirtualTimer_Stop() {}

static uint32_t VirtualTimer_Periods(bool block)
{
    if (block) {
        s_blockingWaits++;
        // With a step of 20 ms and nothing pending, the wait yields 2 periods and leaves 3334 us
        // over for the next call.
        if (s_nowUs - s_lastPeriodUs < 8333) s_nowUs += s_stepUs;
    }
    uint32_t periods = static_cast<uint32_t>((s_nowUs - s_lastPeriodUs) / 8333);
    s_lastPeriodUs += static_cast<uint64_t>(periods) * 8333;
    return periods;
}

static const TimerSource s_virtualSource = {VirtualTimer_Now, VirtualTimer_Start, VirtualTimer_Stop, VirtualTimer_Periods};

// Each installation counts its own blocking waits.
void VirtualTimer_Install(uint32_t stepMs)
{
    s_stepUs = stepMs * 1000;
    s_blockingWaits = 0;
    Timer_SetSource(&s_virtualSource);
}

void VirtualTimer_InstallPeriodic()
{
    VirtualTimer_Install(0);
    // Set after the install, which overwrites the step; 8333 us is no whole number of
    // milliseconds.
    s_stepUs = 8333;
}

void VirtualTimer_Advance(uint32_t ms)
{
    s_nowUs += static_cast<uint64_t>(ms) * 1000;
}

uint32_t VirtualTimer_NowMs() { return VirtualTimer_Now(); }
uint32_t VirtualTimer_BlockingWaits() { return s_blockingWaits; }
