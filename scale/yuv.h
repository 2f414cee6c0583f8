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

// The palette of one filter call: its colours, and for every two indices
// whether their colours differ visibly, found once per call so that the
// per-pixel work is table reads. Equal colours have equal YUV values, so the
// test of the YUV values alone gives both the pattern bits (which skip the
// test for equal colours) and the further pair tests of the case tables.
struct HqColours {
    uint32_t colour[256];
    uint8_t differ[256][256];
};

void Scale_HqPrepareColours(const uint32_t *palette, HqColours *out);

// The same for the filters: kept from call to call and brought up to date
// with the palette at each call, the rows and columns of the entries whose
// colour changed made again (a palette change touches a few entries).
// Dropped with the YUV table; requires it, like the filters.
const HqColours *Scale_HqColoursOf(const uint32_t *palette);

// The nine palette indices of a neighbourhood and their colours, numbered
// w1..w9 in reading order (index 0 unused) so code reads like the rules.
struct HqWindow {
    uint8_t index[10];
    uint32_t w[10];
};

inline bool Scale_HqDiffer(const HqColours &c, const HqWindow &win, int a, int b)
{
    return c.differ[win.index[a]][win.index[b]] != 0;
}

inline uint8_t Scale_HqPattern(const HqColours &c, const HqWindow &win)
{
    const uint8_t *d = c.differ[win.index[5]];
    const uint8_t *i = win.index;
    return static_cast<uint8_t>(d[i[1]] | d[i[2]] << 1 | d[i[3]] << 2 | d[i[4]] << 3 | d[i[6]] << 4 | d[i[7]] << 5 |
                                d[i[8]] << 6 | d[i[9]] << 7);
}

// Walks the image in row-major order with the window sliding along each row
// (only the new right-hand column is read) and calls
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
            win.index[slot] = above[x];
            win.index[slot + 3] = own[x];
            win.index[slot + 6] = below[x];
            win.w[slot] = c.colour[above[x]];
            win.w[slot + 3] = c.colour[own[x]];
            win.w[slot + 6] = c.colour[below[x]];
        };
        load(2, 0);
        load(1, 0);
        load(3, width > 1 ? 1 : 0);
        for (int32_t x = 0;;) {
            visit(static_cast<const HqWindow &>(win), Scale_HqPattern(c, win), x, y);
            if (++x == width) break;
            for (int slot = 1; slot <= 7; slot += 3) {
                win.index[slot] = win.index[slot + 1];
                win.index[slot + 1] = win.index[slot + 2];
                win.w[slot] = win.w[slot + 1];
                win.w[slot + 1] = win.w[slot + 2];
            }
            if (x + 1 < width) load(3, x + 1);
        }
    }
}
