// The screens of palette indices and the changed rectangle of screen 0 (the
// display frame).
#pragma once

#include <cstdint>

typedef int16_t ScreenId;   // 0 the display, 1..3 work screens, -1 the selected one

bool GFX_InitScreens();
void GFX_FreeScreens();
uint8_t *GFX_GetScreenBuffer(ScreenId id);

// The dirty rectangle of screen 0: left and top inclusive, right and bottom
// exclusive.
void GFX_MarkDirty(ScreenId id, int left, int top, int right, int bottom);
uint8_t GFX_IsDirty(ScreenId id);
const uint16_t *GFX_PeekDirtyRect(ScreenId id);
void GFX_ClearDirty(ScreenId id);
