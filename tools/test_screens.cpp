#include "tools/test_screens.h"

#include <SDL.h>

#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "tools/gfx_fixtures.h"
#include "video/video.h"

#include <cstdlib>

// The display stays open to the end of the test's process; a second call
// finds it open.
bool TestScreens_Init()
{
    return Video_Open(1, 0) == 1 && GFX_InitScreens();
}

// Presents the index in the top left pixel of the whole frame and reads it
// back from the renderer; the frame keeps its pixel.
uint32_t TestScreens_DisplayColour(uint8_t index)
{
    uint8_t *frame = Video_GetDisplayBuffer(64000);
    SDL_Window *window = SDL_GetWindowFromID(1);
    SDL_Renderer *renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    if (frame == nullptr || renderer == nullptr) return 0;
    uint8_t kept = frame[0];
    frame[0] = index;
    Video_LoadPaletteRange(nullptr, 0, 0);   // no colour changes, the whole frame is redrawn
    Video_PollAndPresent();
    frame[0] = kept;
    uint32_t colour = 0;
    SDL_Rect pixel = {0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &pixel, SDL_PIXELFORMAT_ARGB8888, &colour, 4);
    return colour;
}

Font *TestScreens_OpenModal(uint8_t fontHeight, uint8_t fontWidth)
{
    g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
    g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
    return Fnt_UseSolid(fontHeight, fontWidth);
}

void TestScreens_CloseModal(Font *font)
{
    std::free(g_palette1);
    std::free(g_workPalette);
    g_palette1 = g_workPalette = nullptr;
    g_mainFont = nullptr;
    Font_Free(font);
}
