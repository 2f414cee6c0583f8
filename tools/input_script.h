// Scripted input for modal loops in tests: the virtual clock with the 60 Hz
// counters running, and rows of (tick, code, pointer x, y) fed through the
// input queue when the interface clock reaches their tick. A loop still
// waiting after the tick limit ends the test process with a message, so a
// wedged loop fails instead of hanging.
#pragma once

#include <cstdint>
#include <initializer_list>

struct InputScriptRow {
    uint32_t tick;      // ticks since InputScript_Start
    uint16_t code;      // InputCode; 0 only moves the pointer
    uint16_t x, y;
};

void InputScript_Start(std::initializer_list<InputScriptRow> rows, uint32_t tickLimit = 2000);
// Adds rows to a running script.
void InputScript_Add(std::initializer_list<InputScriptRow> rows);
// A key or button pressed at `tick` and let go one tick later.
void InputScript_Press(uint32_t tick, uint16_t code, uint16_t x = 0, uint16_t y = 0);
// The key that types the character c.
uint16_t InputScript_Key(char c);
void InputScript_Stop();
// The input as a new process finds it, before start-up sets its flags: no
// flag, no key held, nothing queued.
void InputScript_ResetInput();
uint32_t InputScript_Ticks();
