// Stand-in for the window table until it is built: the rows the frame reads
// (0, the whole screen; 21, the main menu's layout), nothing painted.
#include "gui/window.h"

Window g_windows[WINDOW_COUNT] = {
    {0, 0, 40, 200, 15, 12, 0},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {1, 6, 0, 3, 0, 15, 6},
};

static uint16_t s_currentWindow;

uint16_t Window_Select(uint16_t row)
{
    uint16_t previous = s_currentWindow;
    if (row < WINDOW_COUNT) s_currentWindow = row;
    return previous;
}

void Window_PaintFrame(uint16_t, uint16_t, uint8_t) {}
