// Screen 0 is the display's frame buffer, so tests that draw open the display
// first (SDL's dummy driver under the test command), then the screens.
#pragma once

#include <cstdint>

bool TestScreens_Init();
// The colour (ARGB) the display presents for a palette index.
uint32_t TestScreens_DisplayColour(uint8_t index);

// The game palettes (zeroed) and a solid main font of the given glyph size,
// which modal screens need; NULL when the font does not parse.
struct Font;
Font *TestScreens_OpenModal(uint8_t fontHeight, uint8_t fontWidth);
// Frees both and clears their pointers.
void TestScreens_CloseModal(Font *font);
