// The modal message box: a framed text in window 1, optionally beside a
// picture, over the display; it waits for a key and gives back its character.
#pragma once

#include <cstdint>

// Formats are the program's own constants; texts from data go through "%s".
// Returns the character of the key that closed the box (198 a left click,
// 199 a right one).
uint16_t MessageBox_Show(const char *format, int spriteId, ...) __attribute__((format(printf, 1, 3)));
