// Stand-in for the screen buffers until they are built: screen 0 is the
// display's buffer and can be zeroed; there are no work screens, and palettes
// go to the display whole.
#include "gui/gfx.h"

#include "video/video.h"

#include <cstring>

static int16_t s_selectedScreen;

void GFX_InitScreens() { s_selectedScreen = 0; }
void GFX_FreeScreens() {}

int16_t GFX_SelectScreen(int16_t screen)
{
    int16_t previous = s_selectedScreen;
    if (screen >= 0 && screen <= 3) s_selectedScreen = screen;
    return previous;
}

void GFX_ZeroScreen(int16_t screen)
{
    if (screen == -1) screen = s_selectedScreen;
    uint8_t *display = Video_GetDisplayBuffer(64000);
    if (screen == 0 && display != nullptr) std::memset(display, 0, 64000);
}

void GFX_ZeroScreenBuffer(int16_t screen)
{
    GFX_ZeroScreen(screen);
}

void GFX_SetPalette(const uint8_t *palette)
{
    if (palette != nullptr) Video_LoadPaletteRange(palette, 0, 256);
}
