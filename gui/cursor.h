// The drawn mouse cursor: a copy of its shape drawn into the display frame
// (screen 0) over a saved background, a hide count, and shields that keep it
// out of an area of the display while something is drawn there. Its state
// variables live in frame/mouse.h, shared with the mouse state.
#pragma once

#include "gui/sprites.h"

#include <cstdint>

void Cursor_Hide();
void Cursor_Show();
// The same under the busy guard: the forms screens and dialogs call.
void Cursor_HideLocked();
void Cursor_ShowLocked();
void Cursor_ShieldRect(int x1, int y1, int x2, int y2);
void Cursor_UnshieldRect();
// The same for a row of the window table.
void Cursor_ShieldWindow(uint16_t row);
void Cursor_UnshieldWindow(uint16_t row);
// Moves the pointer under program control, clamped into the pointer region
// (unsigned: a negative value ends at the right or bottom edge).
void Cursor_MoveTo(uint16_t x, uint16_t y);
void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const Sprite *sprite);
