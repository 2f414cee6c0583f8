// Transitions that replace a picture by another in a random scatter: 8 by 2
// blocks or single pixels, in timed passes.
#pragma once

#include "gui/gfx.h"

#include <cstdint>

// x and width in 8-pixel columns, y and height in pixels.
void Draw_DissolveBlocks(int xSrc, int ySrc, int xDst, int yDst, int width, int height, ScreenId src, ScreenId dst);
// The same rectangle on both screens, in pixels.
void Draw_DissolvePixels(int x, int y, int width, int height, ScreenId src, ScreenId dst, uint16_t delay, bool skipColour0);
