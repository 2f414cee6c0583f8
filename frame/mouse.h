// The game's mouse state.
#pragma once

#include <cstdint>

// A pointer report in game units; left and right non-zero while held.
void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right);
