// One-time hints: message boxes that appear only the first time their text
// is asked for. Saved games keep the two masks.
#pragma once

#include <cstdint>

extern uint32_t g_hintsSeenMessage;   // bit n: hint 340 + n was shown
extern uint32_t g_hintsSeenOther;     // bit (id - 340) & 31 of every other id

// What MessageBox_Show returned, or 0 when nothing was shown.
uint16_t Hint_Show(uint16_t stringId, uint16_t spriteId);
