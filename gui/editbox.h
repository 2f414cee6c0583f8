// One line of text entry in a window of the window table, with a blinking
// caret (the savegame description).
#pragma once

#include "gui/widget.h"

#include <cstdint>

using EditBoxTickProc = uint16_t (*)();   // non-zero leaves the box with that value

// `text` holds the initial text and receives the typed one; it must hold
// maxLength + 1 bytes. Returns 43 (Enter), 107 (Esc, the text stays as typed),
// 0x8000 | index of a widget of the list that fired, or the tick procedure's
// non-zero result.
uint16_t EditBox_Run(char *text, uint16_t maxLength, uint16_t windowRow, Widget *widgets, EditBoxTickProc tickProc,
                     uint8_t clear);
void EditBox_BlinkCursor(uint16_t x, uint8_t noRearm);
