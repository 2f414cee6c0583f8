// Display back end: the frame buffer that is screen 0 and the colour table
// the presenter converts it through.
#pragma once

#include <cstdint>

uint8_t *Video_GetDisplayBuffer(uint32_t size);
void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count);
