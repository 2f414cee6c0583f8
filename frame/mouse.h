// Mouse state: the pointer position and buttons the display back end
// reports, turned into input events, and the region the pointer is kept in.
// This header owns the state the drawn cursor (gui/cursor.h) shares with it.
#pragma once

#include <cstdint>

// Inclusive edges.
struct MouseRect {
    uint16_t left, top, right, bottom;
};

inline bool Mouse_InRect(const MouseRect &r, uint16_t x, uint16_t y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

constexpr uint16_t CURSOR_SHIELD_ACTIVE = 0x8000;
constexpr uint16_t CURSOR_SHIELD_HID = 0x4000;    // the shield took the cursor away
constexpr uint16_t CURSOR_SHIELD_DEPTH = 0x00FF;  // nesting count of shields

extern uint16_t g_mouseX;
extern uint16_t g_mouseY;
extern uint16_t g_mousePrevX;   // position at the last movement handling
extern uint16_t g_mousePrevY;
extern MouseRect g_mouseRegion;
extern uint8_t g_cursorHideCount;   // 0: the cursor is drawn
// Non-zero: pointer reports are ignored; exactly 1: the cursor routines do
// nothing (start-up holds it at 0xFF while the screens are set up).
extern uint8_t g_cursorDisabled;
// Held while a cursor or pointer routine runs, so that a pointer report
// arriving inside it does not redraw the cursor. A guard against re-entry on
// the one thread, not a lock.
extern uint16_t g_cursorBusy;
extern uint16_t g_cursorShieldFlags;
extern MouseRect g_cursorShieldRect;   // hotspot positions, edges included

void Mouse_Init();
void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right);
void Mouse_HandleMovement(uint8_t buttons, uint16_t x, uint16_t y);
void Mouse_HandleMovementIfMoved(uint8_t buttons);
void Mouse_SetRegion(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
bool Mouse_InsideRegion(int16_t left, int16_t top, int16_t right, int16_t bottom);
// The buttons as last turned into events: bit 0 left, bit 1 right. The
// replay sets them from its records.
uint8_t Mouse_GetButtons();
void Mouse_SetButtons(uint8_t buttons);
