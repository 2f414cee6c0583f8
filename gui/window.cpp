/*
 * Selecting a row copies its fields into the g_curWindow globals, and clearing works from those
 * copies without going back to the table. A later change to g_windows therefore has no effect on
 * the current window until its row is selected again.
 */
#include "gui/window.h"

#include "gui/draw.h"

Window g_windows[WINDOW_COUNT] = {
    {0, 0, 40, 200, 15, 12, 0},
    {1, 75, 29, 70, 15, 15, 0},
    {0, 40, 30, 160, 15, 20, 0},
    {32, 136, 8, 64, 15, 12, 0},
    {32, 44, 8, 9, 29, 116, 0},
    {32, 4, 8, 9, 29, 116, 0},
    {32, 42, 8, 82, 15, 20, 0},
    {1, 21, 38, 14, 12, 116, 0},
    {16, 48, 23, 112, 15, 233, 0},
    {2, 176, 36, 11, 15, 20, 0},
    {0, 40, 40, 160, 29, 20, 0},
    {16, 48, 23, 112, 29, 20, 0},
    {9, 80, 22, 112, 29, 116, 0},
    {12, 140, 16, 42, 236, 233, 0},
    {2, 89, 36, 60, 0, 0, 0},
    {4, 110, 32, 12, 232, 235, 0},
    {5, 48, 30, 134, 0, 0, 0},
    {3, 36, 36, 148, 0, 0, 0},
    {1, 72, 38, 52, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
    {2, 24, 36, 152, 12, 12, 0},
    {1, 6, 12, 3, 0, 15, 6},
};

uint16_t g_curWindowIndex;
uint16_t g_curWindowX, g_curWindowY, g_curWindowWidth, g_curWindowHeight;
uint8_t g_curWindowFg, g_curWindowBg;

uint16_t Window_Select(uint16_t row)
{
    uint16_t previous = g_curWindowIndex;
    if (row >= WINDOW_COUNT) return previous;
    const Window &w = g_windows[row];
    g_curWindowIndex = row;
    g_curWindowX = w.x;
    g_curWindowY = w.y;
    g_curWindowWidth = w.width;
    g_curWindowHeight = w.height;
    g_curWindowFg = w.fgColour;
    g_curWindowBg = w.bgColour;
    return previous;
}

void Window_Clear()
{
    // The right and bottom edges are inclusive, hence the - 1 on both. Row 1 starts at column 1
    // and is 29 columns wide, so it fills x 8 to 239 and y 75 to 144.
    Draw_FillRect(g_curWindowX * 8, g_curWindowY, (g_curWindowX + g_curWindowWidth) * 8 - 1,
                  g_curWindowY + g_curWindowHeight - 1, g_curWindowBg);
}

uint16_t Window_SelectAndClear(uint16_t row)
{
    uint16_t previous = Window_Select(row);
    Window_Clear();
    return previous;
}
