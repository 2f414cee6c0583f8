// The one-time hints of the game screen. Stand-in header: only what the
// world offers.
#pragma once

#include <cstdint>

// Offers the hint of the string id beside the sprite, once per game.
void Hint_Show(uint16_t stringId, uint16_t spriteId);
