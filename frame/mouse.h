// Mouse state: the pointer position and buttons the display back end
// reports, turned into input events.
#pragma once

#include <cstdint>

extern uint16_t g_mouseX;
extern uint16_t g_mouseY;
extern uint8_t g_cursorHideCount;
extern uint8_t g_cursorDisabled;

void Mouse_Init();
void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right);
