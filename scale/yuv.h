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
#include <cstring>

#if defined(__SSE2__)
#include "scale/simd.h"
#endif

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

// The palette of one filter call: its colours, their YUV values, and for
// every two indices whether their colours differ visibly, found once per
// call so that the per-pixel work is table reads. Equal colours have equal YUV values, so the
// test of the YUV values alone gives both the pattern bits (which skip the
// test for equal colours) and the further pair tests of the case tables.
struct HqColours {
    uint32_t colour[256];
    uint32_t yuv[256];
    uint8_t differ[256][256];
};

void Scale_HqPrepareColours(const uint32_t *palette, HqColours *out);

// The same for the filters: kept from call to call and brought up to date
// with the palette at each call, the rows and columns of the entries whose
// colour changed made again (a palette change touches a few entries).
// Dropped with the YUV table; requires it, like the filters.
const HqColours *Scale_HqColoursOf(const uint32_t *palette);

// The neighbourhood w1..w9 of one pixel, numbered in reading order so code
// reads like the rules: the three rows (above, own, below) of palette
// indices and of their colours, each pointing at the column to the left.
struct HqWindow {
    const uint8_t *index[3];
    const uint32_t *colour[3];
    uint8_t Index(int k) const { return index[(k - 1) / 3][(k - 1) % 3]; }
    uint32_t W(int k) const { return colour[(k - 1) / 3][(k - 1) % 3]; }
};

inline bool Scale_HqDiffer(const HqColours &c, const HqWindow &win, int a, int b)
{
    return c.differ[win.Index(a)][win.Index(b)] != 0;
}

// The pattern of the window, or of the window `k` columns further on.
inline uint8_t Scale_HqPattern(const HqColours &c, const HqWindow &win, int32_t k = 0)
{
    const uint8_t *above = win.index[0] + k, *own = win.index[1] + k, *below = win.index[2] + k;
    const uint8_t *d = c.differ[own[1]];
    return static_cast<uint8_t>(d[above[0]] | d[above[1]] << 1 | d[above[2]] << 2 | d[own[0]] << 3 | d[own[2]] << 4 |
                                d[below[0]] << 5 | d[below[1]] << 6 | d[below[2]] << 7);
}

// Columns of the image the walk takes at a time.
constexpr int32_t HQ_SEGMENT = 320;

// Pixels the walk hands over at once (see Scale_HqWalkRuns).
constexpr int32_t HQ_RUN = 4;

// The patterns of HQ_RUN pixels side by side, from the rows of YUV values
// above, own and below, each pointing at the column left of the first pixel;
// returns bit k set for each pixel k whose pattern is not 0. The test of
// Scale_YuvDiffer per channel byte: the bytes' distance above 0x30 for Y, 7
// for U and 6 for V (the top byte is 0 in every value).
[[gnu::always_inline]] inline uint32_t Scale_HqRunPatterns(const uint32_t *above, const uint32_t *own, const uint32_t *below,
                                    uint8_t pattern[HQ_RUN])
{
#if defined(__SSE2__)
    static_assert(HQ_RUN == 4, "one register of pixels");
    const __m128i centre = Simd_Load(own + 1), limit = _mm_set1_epi32(static_cast<int>(0xFF300706u));
    const __m128i zero = _mm_setzero_si128();
    auto same = [&](const uint32_t *p) {
        __m128i v = Simd_Load(p);
        __m128i distance = _mm_or_si128(_mm_subs_epu8(v, centre), _mm_subs_epu8(centre, v));
        return _mm_cmpeq_epi32(_mm_subs_epu8(distance, limit), zero);
    };
    auto bit = [&](const uint32_t *p, int k) { return _mm_andnot_si128(same(p), _mm_set1_epi32(1 << k)); };
    __m128i p = _mm_or_si128(_mm_or_si128(bit(above, 0), bit(above + 1, 1)), _mm_or_si128(bit(above + 2, 2), bit(own, 3)));
    p = _mm_or_si128(p, _mm_or_si128(_mm_or_si128(bit(own + 2, 4), bit(below, 5)),
                                     _mm_or_si128(bit(below + 1, 6), bit(below + 2, 7))));
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p, zero), zero);
    uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(pattern, &packed, HQ_RUN);
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(p, zero)))) ^ 0xFu;
#else
    uint32_t others = 0;
    for (int i = 0; i < HQ_RUN; i++) {
        const uint32_t c = own[i + 1];
        const uint32_t n[8] = {above[i], above[i + 1], above[i + 2], own[i], own[i + 2], below[i], below[i + 1], below[i + 2]};
        uint8_t bits = 0;
        for (int k = 0; k < 8; k++) bits |= static_cast<uint8_t>(Scale_YuvDiffer(c, n[k]) << k);
        pattern[i] = bits;
        others |= (bits != 0) << i;
    }
    return others;
#endif
}

// Walks the image and calls visit(window, pattern, x, y) for every source
// pixel: a segment of columns at a time and within it row by row. The rows
// of the segment, with the columns just outside it, are converted once each
// into a ring of three rows of indices and colours with the borders
// repeated (the row above the first is the first itself, and so on), so
// that the window is pointers into them and slides by moving the pointers.
// When `runs` holds, the pixels go by groups of HQ_RUN: each group is first
// drawn whole as pattern 0 by run(window of its first pixel, x, y), and
// over(window, pattern, x, y) then draws its pixels of other patterns over
// that; the pixels after the last whole group go through visit. A height or
// width of 0 or less visits nothing.
template <class Visit, class Over, class Run>
void Scale_HqWalkRuns(const uint8_t *src, int32_t srcPitch, int32_t width, int32_t height, const HqColours &c,
                      bool runs, Visit visit, Over over, Run run)
{
    if (height <= 0 || width <= 0) return;
    uint8_t index[3][HQ_SEGMENT + 2];
    uint32_t colour[3][HQ_SEGMENT + 2];
    uint32_t yuv[3][HQ_SEGMENT + 2];
    for (int32_t x0 = 0; x0 < width; x0 += HQ_SEGMENT) {
        int32_t count = width - x0 < HQ_SEGMENT ? width - x0 : HQ_SEGMENT;
        int32_t left = x0 == 0 ? 0 : x0 - 1, right = x0 + count < width ? x0 + count : width - 1;
        auto convert = [&](int32_t y, int slot) {
            const uint8_t *row = src + static_cast<intptr_t>(y) * srcPitch;
            uint8_t *in = index[slot];
            uint32_t *out = colour[slot];
            in[0] = row[left];
            for (int32_t i = 0; i < count; i++) in[i + 1] = row[x0 + i];
            in[count + 1] = row[right];
            for (int32_t i = 0; i < count + 2; i++) {
                out[i] = c.colour[in[i]];
                if (runs) yuv[slot][i] = c.yuv[in[i]];
            }
        };
        // Row y sits in slot y % 3; the rows beyond the image are its edge rows.
        convert(0, 0);
        int above = 0, own = 0;
        for (int32_t y = 0; y < height; y++) {
            int below = own;
            if (y + 1 < height) {
                below = (y + 1) % 3;
                convert(y + 1, below);
            }
            auto at = [&](int32_t i) {
                return HqWindow{{index[above] + i, index[own] + i, index[below] + i},
                                {colour[above] + i, colour[own] + i, colour[below] + i}};
            };
            int32_t i = 0;
            if (runs) {
                for (; i + HQ_RUN <= count; i += HQ_RUN) {
                    const HqWindow win = at(i);
                    // Drawn as pattern 0 whatever the patterns: the test
                    // would cost more than the drawing.
                    uint8_t pattern[HQ_RUN];
                    uint32_t others = Scale_HqRunPatterns(yuv[above] + i, yuv[own] + i, yuv[below] + i, pattern);
                    run(win, x0 + i, y);
                    for (; others != 0; others &= others - 1) {
                        int32_t k = __builtin_ctz(others);
                        over(at(i + k), pattern[k], x0 + i + k, y);
                    }
                }
            }
            for (; i < count; i++) visit(at(i), Scale_HqPattern(c, at(i)), x0 + i, y);
            above = own;
            own = below;
        }
    }
}

// The same, every pixel through visit.
template <class Visit>
void Scale_HqWalk(const uint8_t *src, int32_t srcPitch, int32_t width, int32_t height, const HqColours &c,
                  Visit visit)
{
    Scale_HqWalkRuns(src, srcPitch, width, height, c, false, visit, visit, [](const HqWindow &, int32_t, int32_t) {});
}
