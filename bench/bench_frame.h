// A game-like 320 by 200 frame for the filter benchmarks: terrain blocks of
// a few shades with noise, unit squares, the side panel and the top bar,
// with a palette of 6-bit colours widened as the display widens them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline std::vector<uint32_t> GamePalette()
{
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; i++) {
        // Ramps of eight shades in 32 hues, like the game's palette.
        uint32_t hue = i / 8, shade = i % 8;
        uint32_t r = (hue * 7 + shade * 5) & 63, g = (hue * 13 + shade * 6) & 63, b = (hue * 29 + shade * 4) & 63;
        palette[i] = 0xFF000000u | ((r * 65) >> 4) << 16 | ((g * 65) >> 4) << 8 | ((b * 65) >> 4);
    }
    return palette;
}

// Palette indices; `random` gives any index anywhere instead.
inline std::vector<uint8_t> GameFrame(bool random = false)
{
    std::vector<uint8_t> frame(320 * 200);
    uint32_t seed = 1;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = static_cast<uint8_t>(seed >> 16);
            uint8_t pixel;
            if (random) {
                pixel = noise;
            } else if (y < 40 / 5) {
                pixel = static_cast<uint8_t>(x % 64 < 60 ? 200 : 207);            // top bar
            } else if (x >= 240) {
                pixel = static_cast<uint8_t>((x - 240) % 40 < 36 && y % 30 < 26 ? 216 + (y / 30) : 223);   // panel
            } else {
                uint8_t terrain = static_cast<uint8_t>(((x / 16) * 7 + (y / 16) * 3) % 5 * 8);
                pixel = static_cast<uint8_t>(terrain + (noise % 7 == 0 ? noise % 3 : 0));
                if ((x / 12) % 4 == 1 && (y / 12) % 3 == 1 && x % 12 < 8 && y % 12 < 8) {
                    pixel = static_cast<uint8_t>(128 + ((x / 48 + y / 36) % 4) * 8 + (x % 12 == 0 || y % 12 == 0));
                }
            }
            frame[y * 320 + x] = pixel;
        }
    }
    return frame;
}

// The same frame in 32-bit colours, as the Scale2x path converts it.
inline std::vector<uint32_t> GameFrameArgb()
{
    std::vector<uint8_t> indices = GameFrame();
    std::vector<uint32_t> palette = GamePalette();
    std::vector<uint32_t> frame(indices.size());
    for (size_t i = 0; i < indices.size(); i++) frame[i] = palette[indices[i]];
    return frame;
}

}  // namespace bench
