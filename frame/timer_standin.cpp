// Stand-in until the timer exists: a virtual clock on which every wait is
// one 60 Hz tick, so fades and dissolves finish without a signal source.
#include "frame/timer.h"

uint32_t g_timerGUI;
uint32_t g_timerGame;
uint32_t g_timerSleep;

void Timer_WaitForTick()
{
    g_timerGUI++;
    g_timerGame++;
    g_timerSleep++;
}

void Timer_Sleep(uint16_t ticks)
{
    uint32_t end = g_timerSleep + ticks;
    while (g_timerSleep <= end) Timer_WaitForTick();
}
