// Screen 0 is the display's frame buffer, so tests that draw open the display
// first (SDL's dummy driver under the test command), then the screens.
#pragma once

#include <cstdint>

bool TestScreens_Init();
// The colour (ARGB) the display presents for a palette index.
uint32_t TestScreens_DisplayColour(uint8_t index);
