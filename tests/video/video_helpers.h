// Shared steps of the display tests: open the display with screen 0 taken by
// the screens, run the tick, read back what the renderer presented.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "gui/gfx.h"
#include "video/video.h"

// Opens the display and hands its frame to the screens, as start-up does.
inline bool OpenDisplay(int32_t factor, int32_t filter)
{
    if (!Video_Open(factor, filter)) return false;
    return GFX_InitScreens();
}

inline void CloseDisplay()
{
    GFX_FreeScreens();
    Video_Close();
}

// The one window the display opened.
inline SDL_Window *DisplayWindow()
{
    for (uint32_t id = 1; id < 64; id++) {
        if (SDL_Window *window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

inline SDL_Renderer *DisplayRenderer()
{
    SDL_Window *window = DisplayWindow();
    return window != nullptr ? SDL_GetRenderer(window) : nullptr;
}

// The presented picture, in output pixels, ARGB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture ReadPresented()
{
    Picture picture;
    SDL_Renderer *renderer = DisplayRenderer();
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &picture.width, &picture.height) != 0) {
        return picture;
    }
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(), picture.width * 4);
    return picture;
}

// Colour i is (i & 63, (i >> 2) & 63, 63 - (i & 63)): distinct for
// neighbouring indices, so that a wrong pixel shows.
inline std::vector<uint8_t> TestPalette()
{
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 256; i++) {
        palette[3 * i] = static_cast<uint8_t>(i & 63);
        palette[3 * i + 1] = static_cast<uint8_t>((i >> 2) & 63);
        palette[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    return palette;
}

inline uint32_t Widen(uint8_t c)
{
    return ((c & 63u) * 65) >> 4;
}

// The display palette that loading these 256 6-bit colours gives.
inline std::vector<uint32_t> DisplayColours(const std::vector<uint8_t> &palette)
{
    std::vector<uint32_t> out(256);
    for (int i = 0; i < 256; i++) {
        out[i] = 0xFF000000u | Widen(palette[3 * i]) << 16 | Widen(palette[3 * i + 1]) << 8 | Widen(palette[3 * i + 2]);
    }
    return out;
}

inline uint32_t TestColour(uint8_t index)
{
    static const std::vector<uint32_t> colours = DisplayColours(TestPalette());
    return colours[index];
}

inline void LoadTestPalette()
{
    Video_LoadPaletteRange(TestPalette().data(), 0, 256);
}
