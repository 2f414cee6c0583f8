// The modal message box. Stand-in header: only what the world shows.
#pragma once

#include <cstdint>

// Shows the formatted text beside a sprite (0xFFFF none) and waits for a key;
// returns its character.
uint16_t MessageBox_Show(const char *format, uint16_t spriteId, ...) __attribute__((format(printf, 1, 3)));

// Shows a one-time hint the first time its text is asked for; 0 when it was
// not shown.
uint16_t Hint_Show(uint16_t stringId, uint16_t spriteId);
