// Dialog windows and window frames.
#pragma once

#include <cstdint>

bool Dialog_SavegameWindow(uint8_t saving);
void Window_PaintFrame(uint16_t row, uint16_t innerStyle, uint8_t highlighted);
