#include "tools/test_screens.h"

#include <SDL.h>

#include "gui/gfx.h"
#include "video/video.h"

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
