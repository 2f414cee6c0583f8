// The program's one pacing source: a periodic tick at 8333 us that only
// counts, and the timed callbacks that Timer_WaitForTick runs on the main
// thread (music sequencer, the 60 Hz counters, the display tick). Every
// waiting loop of the program calls Timer_WaitForTick.
#pragma once

#include <cstdint>

using TimerCallback = void (*)();

extern uint32_t g_timerGUI;      // interface clock, counts while counter 1 is on
extern uint32_t g_timerGame;     // game clock, counts while counter 2 is on
extern uint32_t g_timerInput;    // ticks since the last recorded or replayed input event
extern uint32_t g_timerSleep;    // free-running, for sleeps and fades
extern uint32_t g_timerTimeout;  // countdown, lowered once per tick while non-zero

void Timer_Init();
void Timer_Uninit();
void Timer_Add(TimerCallback callback, uint32_t usecInterval, uint8_t skipLate);
void Timer_Remove(TimerCallback callback);
void Timer_WaitForTick();
void Timer_RunCallbacks(uint8_t skipLate);
void Timer_Tick();
uint8_t Timer_SetTimer(uint8_t counter, uint8_t on);
void Timer_Sleep(uint16_t ticks);
uint32_t Timer_GetTimeMs();

// Where time and periods come from. The program uses the monotonic clock and
// a timerfd; tests put a virtual clock in its place.
struct TimerSource {
    uint32_t (*nowMs)();     // milliseconds from any fixed origin; only differences count
    bool (*start)();         // arm the periodic source; false when it cannot be armed
    void (*stop)();
    uint32_t (*periods)(bool block);  // periods passed since the last call; with block, waits for at least one
};

// nullptr puts back the monotonic clock and the timerfd.
void Timer_SetSource(const TimerSource *source);
