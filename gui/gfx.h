// The four 320 by 200 screens of palette indices, the selected screen, the
// changed rectangle of screen 0 (the display frame) and the pixel-level copies
// between screens. Everything that draws goes through these buffers.
#pragma once

#include <cstdint>

typedef int16_t ScreenId;   // 0 the display, 1..3 work screens, -1 the selected one

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;

bool GFX_InitScreens();
void GFX_FreeScreens();
ScreenId GFX_SelectScreen(ScreenId id);
bool GFX_IsSelectedScreen(ScreenId id);
uint8_t *GFX_GetScreenBuffer(ScreenId id);
uint16_t GFX_GetScreenBytes(ScreenId id);

// The dirty rectangle of screen 0: left and top inclusive, right and bottom
// exclusive. Marks are clamped to the screen, so the presenter may trust it.
void GFX_MarkDirty(ScreenId id, int left, int top, int right, int bottom);
uint8_t GFX_IsDirty(ScreenId id);
const uint16_t *GFX_PeekDirtyRect(ScreenId id);
void GFX_ClearDirty(ScreenId id);
void GFX_GrowDirtyRect(int left, int top, int right, int bottom);

void GFX_PlotPixel(int x, int y, uint8_t colour);
uint8_t GFX_ReadPixel(int x, int y);

void GFX_BlitRect(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                  ScreenId src, ScreenId dst, bool skipColour0);
void GFX_CopyRect(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                  ScreenId src, ScreenId dst);
void GFX_CopyBufferToDisplay(int x, int y, int width, int height, const uint8_t *buffer);
void GFX_CopyDisplayToBuffer(int x, int y, int width, int height, uint8_t *buffer);
void GFX_ZeroScreen(ScreenId id);
void GFX_ZeroScreenBuffer(ScreenId id);
uint16_t GFX_GetClampedArea(int width, int height);
