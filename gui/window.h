// The window table.
#pragma once

#include <cstdint>

struct Window {
    uint16_t x;       // 8-pixel columns
    uint16_t y;       // pixels
    uint16_t width;   // 8-pixel columns
    uint16_t height;  // pixels
    uint8_t fgColour;
    uint8_t bgColour;
    uint8_t extraColour;
};

constexpr int WINDOW_COUNT = 22;
extern Window g_windows[WINDOW_COUNT];

uint16_t Window_Select(uint16_t row);
void Window_PaintFrame(uint16_t row, uint16_t innerStyle, uint8_t highlighted);
