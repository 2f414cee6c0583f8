// Services of the display and input back end: the window, the display frame
// buffer (screen 0), palette, presentation and the window-system events that
// become scancodes for the input queue and pointer reports for the mouse.
#pragma once

#include <cstdint>

constexpr uint32_t VIDEO_BUFFER_SIZE = 65280;  // 204 rows of 320: the picture and four spare rows

uint8_t Video_Open(int factor, int filter);
void Video_Close();
uint8_t *Video_GetDisplayBuffer(uint32_t size);
void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count);
void Video_SetDisplayStart(uint16_t n);
void Video_WarpPointer(uint16_t x, uint16_t y);
void Video_SetPointerBounds(uint16_t minX, uint16_t maxX, uint16_t minY, uint16_t maxY);
void Video_PollAndPresent();
