/*
 * Turns periodic ticks from a replaceable time source into calls of registered callbacks on the
 * waiting thread. Timer_WaitForTick blocks for a period, then Timer_RunCallbacks measures the real
 * time since the last pass and charges it to each entry's countdown. The counters move only when
 * Timer_Tick is run, so it must itself be called from a registered callback. Callbacks may be
 * added before Timer_Init, but Timer_Uninit drops them all.
 */
#include "frame/timer.h"

#include "frame/log.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

uint32_t g_timerGUI;
uint32_t g_timerGame;
uint32_t g_timerInput;
uint32_t g_timerSleep;
uint32_t g_timerTimeout;

// Times are in microseconds. A pass leaves the remaining time of an entry with an interval between
// 1 and that interval; an interval of 0 means a call on every pass.
struct TimerEntry {
    uint32_t remaining;
    uint32_t interval;
    TimerCallback callback;
    uint8_t skipLate;
};

static constexpr uint32_t TIMER_PERIOD_US = 8333;
// A stall longer than this (a suspended machine, a debugger) is paid back only
// up to this much, so it cannot turn into a long burst of catch-up calls.
static constexpr uint32_t TIMER_MAX_CATCHUP_MS = 1000;

static TimerEntry *s_timerList;
static uint32_t s_timerListCount;
static uint32_t s_timerListCapacity;
// Set for the length of a pass, so that a wait made from inside a callback does not start a second
// pass over the list.
static uint8_t s_timerRunning;
static uint8_t s_timerArmed;
static uint32_t s_timerLastTime;
static uint16_t s_timersEnabled;

static int s_timerFd = -1;

static uint32_t Timer_MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

static bool Timer_FdStart()
{
    // Non-blocking, so that Timer_FdPeriods can ask for passed periods without waiting; when it
    // has to wait it uses poll.
    s_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (s_timerFd < 0) return false;
    itimerspec conv = {};
    conv.it_interval.tv_nsec = TIMER_PERIOD_US * 1000;
    // The first expiry must be set as well, because a zero it_value leaves a timerfd disarmed.
    conv.it_value.tv_nsec = TIMER_PERIOD_US * 1000;
    if (timerfd_settime(s_timerFd, 0, &conv, nullptr) != 0) {
        close(s_timerFd);
        s_timerFd = -1;
        return false;
    }
    return true;
}

static void Timer_FdStop()
{
    if (s_timerFd >= 0) close(s_timerFd);
    s_timerFd = -1;
}

// A read returns the expirations since the previous read and resets them, so each period is
// reported once. When none has passed, the read fails with EAGAIN and the blocking form polls,
// then reads again.
static uint32_t Timer_FdPeriods(bool block)
{
    for (;;) {
        uint64_t expirations = 0;
        ssize_t n = read(s_timerFd, &expirations, sizeof(expirations));
        if (n == static_cast<ssize_t>(sizeof(expirations))) {
            return expirations > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(expirations);
        }
        if (n < 0 && errno == EINTR) continue;
        if (!block) return 0;
        if (n < 0 && errno != EAGAIN) return 1;  // a broken source must not hang the program
        pollfd pfd = {s_timerFd, POLLIN, 0};
        while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
        }
    }
}

static const TimerSource s_monotonicSource = {Timer_MonotonicMs, Timer_FdStart, Timer_FdStop, Timer_FdPeriods};
static const TimerSource *s_source = &s_monotonicSource;

void Timer_SetSource(const TimerSource *source)
{
    // The pointer is kept, so the source must outlive its use. Switch only while the timer is not
    // armed, since Timer_Uninit stops whichever source is current.
    s_source = source != nullptr ? source : &s_monotonicSource;
}

uint32_t Timer_GetTimeMs()
{
    return s_source->nowMs();
}

// The callback list is kept: the sound drivers register their sequencer
// before the timer is started.
void Timer_Init()
{
    // Restarted even when already armed, so time spent before this call is not charged to the
    // callbacks.
    s_timerLastTime = Timer_GetTimeMs();
    if (s_timerArmed) return;
    if (!s_source->start()) {
        Log_Error("Could not start the timer\n");
        return;
    }
    s_timerArmed = 1;
}

void Timer_Uninit()
{
    if (s_timerArmed) s_source->stop();
    s_timerArmed = 0;
    std::free(s_timerList);
    s_timerList = nullptr;
    s_timerListCount = 0;
    s_timerListCapacity = 0;
}

void Timer_Add(TimerCallback callback, uint32_t usecInterval, uint8_t skipLate)
{
    if (s_timerListCount == s_timerListCapacity) {
        uint32_t capacity = s_timerListCapacity + 2;
        void *grown = std::realloc(s_timerList, capacity * sizeof(TimerEntry));
        if (grown == nullptr) {
            Log_Error("Timer_Add(): out of memory\n");
            return;
        }
        s_timerList = static_cast<TimerEntry *>(grown);
        s_timerListCapacity = capacity;
    }
    s_timerList[s_timerListCount++] = TimerEntry{usecInterval, usecInterval, callback, skipLate};
}

void Timer_Remove(TimerCallback callback)
{
    for (uint32_t i = 0; i < s_timerListCount; i++) {
        if (s_timerList[i].callback != callback) continue;
        // The last entry fills the gap, so the order of the list is not kept. Only the first match
        // goes; a callback added twice stays once.
        s_timerList[i] = s_timerList[--s_timerListCount];
        return;
    }
}

// A callback may remove its own entry (the last entry then takes its slot),
// add entries (the array may move), or change its remaining time; so the entry
// is looked up again by index after every call and never held by pointer.
static bool Timer_EntryStillAt(uint32_t i, TimerCallback callback)
{
    return i < s_timerListCount && s_timerList[i].callback == callback;
}

void Timer_RunCallbacks(uint8_t skipLate)
{
    s_timerRunning = 1;
    uint32_t now = Timer_GetTimeMs();
    // Unsigned subtraction stays right when the millisecond clock wraps. The cap below also keeps
    // the product in microseconds within 32 bits.
    uint32_t elapsedMs = now - s_timerLastTime;
    if (elapsedMs > TIMER_MAX_CATCHUP_MS) elapsedMs = TIMER_MAX_CATCHUP_MS;
    uint32_t elapsed = elapsedMs * 1000;
    s_timerLastTime = now;

    for (uint32_t i = 0; i < s_timerListCount; i++) {
        TimerCallback callback = s_timerList[i].callback;
        if (s_timerList[i].interval == 0) {
            callback();
            continue;
        }
        if (elapsed < s_timerList[i].remaining) {
            s_timerList[i].remaining -= elapsed;
            continue;
        }
        // With interval 16667, remaining 5000 and 40000 elapsed, left is 35000. An entry that
        // makes up late calls runs three times, left falls to 1666, and the next call is due in
        // 15001.
        uint32_t left = elapsed - s_timerList[i].remaining;
        s_timerList[i].remaining = s_timerList[i].interval;
        if (s_timerList[i].skipLate == 0) {
            callback();
            while (Timer_EntryStillAt(i, callback) && s_timerList[i].remaining <= left) {
                left -= s_timerList[i].remaining;
                s_timerList[i].remaining = s_timerList[i].interval;
                callback();
            }
            if (Timer_EntryStillAt(i, callback)) s_timerList[i].remaining -= left;
        } else {
            // Overdue periods are dropped but the phase is kept, so such an entry gets at most one
            // call per pass, and none on a catch-up pass.
            while (s_timerList[i].remaining <= left) {
                left -= s_timerList[i].remaining;
                s_timerList[i].remaining = s_timerList[i].interval;
            }
            s_timerList[i].remaining -= left;
            if (skipLate == 0) callback();
        }
    }
    s_timerRunning = 0;
}

void Timer_WaitForTick()
{
    // Before Timer_Init or after Timer_Uninit no period ever comes.
    if (!s_timerArmed) return;

    uint32_t count = s_source->periods(true);
    if (count > 1) Log_Warning("s_timer_count = %d\n", static_cast<int>(count));
    if (!s_timerRunning) Timer_RunCallbacks(0);

    // If the callbacks took so long that another period passed, a second pass catches up at once,
    // without calling the entries that skip late calls.
    if (s_source->periods(false) > 0 && !s_timerRunning) Timer_RunCallbacks(1);
}

void Timer_Tick()
{
    if (s_timersEnabled & 1) g_timerGUI++;
    if (s_timersEnabled & 2) g_timerGame++;
    g_timerInput++;
    g_timerSleep++;
    if (g_timerTimeout != 0) g_timerTimeout--;
}

// Returns the previous state so that a caller can restore it; a counter other than 1 or 2 changes
// nothing and gives 0.
uint8_t Timer_SetTimer(uint8_t counter, uint8_t on)
{
    if (counter < 1 || counter > 2) return 0;
    uint16_t bit = static_cast<uint16_t>(1u << (counter - 1));
    uint8_t was = (s_timersEnabled & bit) != 0;
    if (on) {
        s_timersEnabled |= bit;
    } else {
        s_timersEnabled &= static_cast<uint16_t>(~bit);
    }
    return was;
}

void Timer_Sleep(uint16_t ticks)
{
    // Inside a callback the counters stand still until it returns.
    if (s_timerRunning) {
        Log_Warning("Timer_Sleep() inside a timed callback\n");
        return;
    }
    uint32_t end = g_timerSleep + ticks;
    // The comparison includes end, so the partial tick already under way is not counted: 5 ticks
    // from 100 return once the counter reaches 106.
    while (g_timerSleep <= end) {
        // Without a running source the wait returns at once and the counter would never advance,
        // making this loop endless.
        if (!s_timerArmed) return;
        Timer_WaitForTick();
    }
}
