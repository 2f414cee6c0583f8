// The 60 Hz counters and the waits that every waiting loop of the program
// goes through.
#pragma once

#include <cstdint>

extern uint32_t g_timerGUI;
extern uint32_t g_timerGame;
extern uint32_t g_timerSleep;

void Timer_WaitForTick();
void Timer_Sleep(uint16_t ticks);
