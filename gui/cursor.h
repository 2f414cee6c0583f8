// The drawn mouse cursor.
#pragma once

#include "gui/sprites.h"

#include <cstdint>

void Cursor_ShowLocked();
void Cursor_HideLocked();
void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const Sprite *sprite);
