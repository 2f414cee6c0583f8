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

// Rows are 0..21; another row changes nothing. Returns the previous row.
uint16_t Window_Select(uint16_t row);
// Fills the current window with its background colour on the selected screen.
void Window_Clear();
uint16_t Window_SelectAndClear(uint16_t row);
