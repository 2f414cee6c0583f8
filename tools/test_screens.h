// Screen 0 is the display's frame buffer, so tests that draw open the display
// first (SDL's dummy driver under the test command), then the screens.
#pragma once

bool TestScreens_Init();
