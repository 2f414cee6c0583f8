// The window table: 22 screen areas (x and width in 8-pixel columns, y and
// height in pixels) and the current window that text output works in.
#pragma once

#include <cstdint>

struct Window {
    uint16_t x, y, width, height;
    uint8_t fgColour, bgColour, extraColour;
};

constexpr uint16_t WINDOW_COUNT = 22;

extern Window g_windows[WINDOW_COUNT];
extern uint16_t g_curWindowIndex;
extern uint16_t g_curWindowX, g_curWindowY, g_curWindowWidth, g_curWindowHeight;
extern uint8_t g_curWindowFg, g_curWindowBg;

uint16_t Window_Select(uint16_t row);
