// The drawn mouse cursor: shielding keeps it out of an area of the display
// while something is drawn there.
#pragma once

#include "gui/sprites.h"

#include <cstdint>

void Cursor_ShieldRect(int x1, int y1, int x2, int y2);
void Cursor_UnshieldRect();
// The same for a row of the window table.
void Cursor_ShieldWindow(uint16_t row);
void Cursor_UnshieldWindow(uint16_t row);
void Cursor_ShowLocked();
void Cursor_HideLocked();
void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const Sprite *sprite);
