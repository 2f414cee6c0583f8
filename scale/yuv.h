// Colour comparison shared by the hq filters: the table that turns a colour
// into a packed YUV value (Y << 16 | (U + 128) << 8 | (V + 128)), indexed by
// the top six bits of each channel; the difference test; the 3x3
// neighbourhood of a palettised source pixel with its borders clamped, and
// its pattern index (bit 0 w1, 1 w2, 2 w3, 3 w4, 4 w6, 5 w7, 6 w8, 7 w9; a
// set bit means the neighbour differs visibly from the centre w5).
// The display builds the table when it opens with the "hqx" filter and frees
// it when it closes; the filters require it.
#pragma once

#include <cstdint>

// Returns 1 when the table exists afterwards, 0 when it could not be
// allocated (the hq filters must not run then).
int Scale_BuildYuvTable();
void Scale_FreeYuvTable();
uint32_t Scale_LookupYuv(uint32_t colour);

constexpr bool Scale_YuvDiffer(uint32_t a, uint32_t b)
{
    int32_t y = static_cast<int32_t>(a & 0xFF0000) - static_cast<int32_t>(b & 0xFF0000);
    int32_t u = static_cast<int32_t>(a & 0xFF00) - static_cast<int32_t>(b & 0xFF00);
    int32_t v = static_cast<int32_t>(a & 0xFF) - static_cast<int32_t>(b & 0xFF);
    return (y < 0 ? -y : y) > 0x300000 || (u < 0 ? -u : u) > 0x700 || (v < 0 ? -v : v) > 6;
}

// The palette of one filter call with each entry's YUV value looked up once,
// so that the per-pixel work is two array reads per new neighbour.
struct HqColours {
    uint32_t colour[256];
    uint32_t yuv[256];
};

void Scale_HqPrepareColours(const uint32_t *palette, HqColours *out);

// The nine colours of a neighbourhood and their YUV values, numbered w1..w9
// in reading order (index 0 unused) so code reads like the filters' rules.
struct HqWindow {
    uint32_t w[10];
    uint32_t yuv[10];
};

inline uint8_t Scale_HqPattern(const HqWindow &win)
{
    static constexpr int kNeighbour[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    uint8_t pattern = 0;
    for (int bit = 0; bit < 8; bit++) {
        int k = kNeighbour[bit];
        // Equal colours need no test; this also keeps colours that differ
        // only in alpha (same YUV value) from ever setting a bit.
        if (win.w[k] != win.w[5] && Scale_YuvDiffer(win.yuv[5], win.yuv[k])) pattern |= static_cast<uint8_t>(1u << bit);
    }
    return pattern;
}

// Walks the image in row-major order with the sliding window and calls
// visit(window, pattern, x, y) for every source pixel. A height or width of
// 0 or less visits nothing.
template <class Visit>
void Scale_HqWalk(const uint8_t *src, int32_t srcPitch, int32_t width, int32_t height, const HqColours &c,
                  Visit visit)
{
    if (height <= 0 || width <= 0) return;
    HqWindow win;
    for (int32_t y = 0; y < height; y++) {
        const uint8_t *own = src + static_cast<intptr_t>(y) * srcPitch;
        const uint8_t *above = y == 0 ? own : own - srcPitch;
        const uint8_t *below = y == height - 1 ? own : own + srcPitch;
        auto load = [&](int slot, int32_t x) {
            win.w[slot] = c.colour[above[x]];
            win.yuv[slot] = c.yuv[above[x]];
            win.w[slot + 3] = c.colour[own[x]];
            win.yuv[slot + 3] = c.yuv[own[x]];
            win.w[slot + 6] = c.colour[below[x]];
            win.yuv[slot + 6] = c.yuv[below[x]];
        };
        load(2, 0);
        load(1, 0);
        load(3, width > 1 ? 1 : 0);
        for (int32_t x = 0;;) {
            visit(static_cast<const HqWindow &>(win), Scale_HqPattern(win), x, y);
            if (++x == width) break;
            for (int slot = 1; slot <= 7; slot += 3) {
                win.w[slot] = win.w[slot + 1];
                win.yuv[slot] = win.yuv[slot + 1];
                win.w[slot + 1] = win.w[slot + 2];
                win.yuv[slot + 1] = win.yuv[slot + 2];
            }
            if (x + 1 < width) load(3, x + 1);
        }
    }
}
