// Screen buffers: screen 0 is the display's buffer, 1..3 work screens.
#pragma once

#include <cstdint>

void GFX_InitScreens();
void GFX_FreeScreens();
int16_t GFX_SelectScreen(int16_t screen);
void GFX_ZeroScreen(int16_t screen);
void GFX_ZeroScreenBuffer(int16_t screen);
void GFX_SetPalette(const uint8_t *palette);
