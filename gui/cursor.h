// The drawn mouse cursor: shielding keeps it out of an area of the display
// while something is drawn there.
#pragma once

#include "gui/sprites.h"

#include <cstdint>

void Cursor_ShieldRect(int x1, int y1, int x2, int y2);
void Cursor_UnshieldRect();
void Cursor_ShowLocked();
void Cursor_HideLocked();
void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const Sprite *sprite);
