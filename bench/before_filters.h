// The magnification filters as they were before their row workers were
// vectorised and the hq filters' dispatch rewritten, kept for the
// benchmarks alone: they report the speed of today's filters as a ratio to
// these, measured in the same run. Not part of the product.
#pragma once

#include "scale/hq.h"
#include "scale/scale2x.h"
#include "scale/hqtable.h"
#include "scale/yuv.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace before {

// Every output row is made in one left-to-right pass over the three source
// rows. The first and last pixels of a row repeat their own column in place
// of the missing neighbour; all others use both neighbours unchanged.
template <class Pixel>
static inline void WalkRow(uint32_t width, Pixel pixel)
{
    if (width == 0) return;
    if (width == 1) {
        pixel(0, 0, 0);
        return;
    }
    pixel(0, 0, 1);
    for (uint32_t x = 1; x + 1 < width; x++) pixel(x - 1, x, x + 1);
    pixel(width - 2, width - 1, width - 1);
}

// Top row of the Scale2x block (E0 E1); with `b` and `h` exchanged it is the
// bottom row (E2 E3).
template <class T>
static void Row2Edge(T *d, const T *b, const T *e, const T *h, uint32_t width)
{
    WalkRow(width, [&](uint32_t l, uint32_t x, uint32_t r) {
        T B = b[x], D = e[l], E = e[x], F = e[r], H = h[x];
        // Written without branches: noise in the picture defeats prediction.
        bool edge = (B != H) & (D != F);
        d[2 * x] = (edge & (D == B)) ? D : E;
        d[2 * x + 1] = (edge & (B == F)) ? F : E;
    });
}

// Top row of the Scale3x block (E0 E1 E2); with the rows above and below
// exchanged it is the bottom row (E6 E7 E8).
template <class T>
static void Row3Edge(T *d, const T *a, const T *e, const T *g, uint32_t width)
{
    WalkRow(width, [&](uint32_t l, uint32_t x, uint32_t r) {
        T A = a[l], B = a[x], C = a[r], D = e[l], E = e[x], F = e[r], H = g[x];
        T *o = d + 3 * x;
        if (B != H && D != F) {
            o[0] = D == B ? D : E;
            o[1] = ((D == B && E != C) || (B == F && E != A)) ? B : E;
            o[2] = B == F ? F : E;
        } else {
            o[0] = E;
            o[1] = E;
            o[2] = E;
        }
    });
}

// Middle row of Scale3x (N = 3); its outer pixels alone (N = 2) are the
// middle rows of the 2-wide variants.
template <int N, class T>
static void RowMiddle(T *d, const T *a, const T *e, const T *g, uint32_t width)
{
    WalkRow(width, [&](uint32_t l, uint32_t x, uint32_t r) {
        T A = a[l], B = a[x], C = a[r], D = e[l], E = e[x], F = e[r], G = g[l], H = g[x], I = g[r];
        T *o = d + N * x;
        if (B != H && D != F) {
            o[0] = ((D == B && E != G) || (D == H && E != A)) ? D : E;
            o[N - 1] = ((B == F && E != I) || (H == F && E != C)) ? F : E;
        } else {
            o[0] = E;
            o[N - 1] = E;
        }
        if constexpr (N == 3) o[1] = E;
    });
}

template <class T>
static void Row2x2(T *d0, T *d1, const T *a, const T *e, const T *g, uint32_t width)
{
    Row2Edge(d0, a, e, g, width);
    Row2Edge(d1, g, e, a, width);
}

template <class T>
static void Row2x3(T *d0, T *d1, T *d2, const T *a, const T *e, const T *g, uint32_t width)
{
    Row2Edge(d0, a, e, g, width);
    RowMiddle<2>(d1, a, e, g, width);
    Row2Edge(d2, g, e, a, width);
}

template <class T>
static void Row2x4(T *d0, T *d1, T *d2, T *d3, const T *a, const T *e, const T *g, uint32_t width)
{
    Row2Edge(d0, a, e, g, width);
    RowMiddle<2>(d1, a, e, g, width);
    RowMiddle<2>(d2, a, e, g, width);
    Row2Edge(d3, g, e, a, width);
}

template <class T>
static void Row3x3(T *d0, T *d1, T *d2, const T *a, const T *e, const T *g, uint32_t width)
{
    Row3Edge(d0, a, e, g, width);
    RowMiddle<3>(d1, a, e, g, width);
    Row3Edge(d2, g, e, a, width);
}

// The image and where its output goes, for one call.
template <class T>
struct Job {
    uint8_t *dst;
    uint32_t dstPitch;
    uint32_t dstFirstRow;
    const uint8_t *src;
    uint32_t srcPitch;
    uint32_t width;
    uint32_t height;

    T *Out(uint32_t row) const { return reinterpret_cast<T *>(dst + (size_t)(row - dstFirstRow) * dstPitch); }
    const T *In(uint32_t row) const { return reinterpret_cast<const T *>(src + (size_t)row * srcPitch); }
    const T *Above(uint32_t row) const { return In(row == 0 ? 0 : row - 1); }
    const T *Below(uint32_t row) const { return In(row + 1 >= height ? height - 1 : row + 1); }
};

static uint32_t Factor(uint32_t mode)
{
    switch (mode) {
    case 2: case 202: return 2;
    case 3: case 303: return 3;
    case 4: case 404: return 4;
    case 203: return 3;
    case 204: return 4;
    default: return 0;
    }
}

template <class T>
static void ScaleBand2or3(const Job<T> &job, uint32_t f, uint32_t first, uint32_t end)
{
    for (uint32_t r = first; r < end; r++) {
        const T *a = job.Above(r), *e = job.In(r), *g = job.Below(r);
        if (f == 2) {
            Row2x2(job.Out(2 * r), job.Out(2 * r + 1), a, e, g, job.width);
        } else {
            Row3x3(job.Out(3 * r), job.Out(3 * r + 1), job.Out(3 * r + 2), a, e, g, job.width);
        }
    }
}

template <class T>
static void ScaleWhole2Wide(const Job<T> &job, uint32_t rows)
{
    for (uint32_t r = 0; r < job.height; r++) {
        const T *a = job.Above(r), *e = job.In(r), *g = job.Below(r);
        if (rows == 3) {
            Row2x3(job.Out(3 * r), job.Out(3 * r + 1), job.Out(3 * r + 2), a, e, g, job.width);
        } else {
            Row2x4(job.Out(4 * r), job.Out(4 * r + 1), job.Out(4 * r + 2), job.Out(4 * r + 3), a, e, g, job.width);
        }
    }
}

// Scale2x twice without the whole intermediate image: the once-magnified rows
// M(2r), M(2r + 1) of three consecutive source rows sit in a ring of three
// pairs, source row r in pair r % 3.
template <class T>
static void ScaleBand4(const Job<T> &job, uint32_t first, uint32_t end)
{
    uint32_t w2 = 2 * job.width;
    T *ring = static_cast<T *>(std::malloc((size_t)6 * w2 * sizeof(T)));
    if (ring == nullptr) return;
    auto m = [&](uint32_t r, uint32_t half) { return ring + ((r % 3) * 2 + half) * (size_t)w2; };
    auto make = [&](uint32_t r) { Row2x2(m(r, 0), m(r, 1), job.Above(r), job.In(r), job.Below(r), job.width); };

    if (first > 0) make(first - 1);
    make(first);
    for (uint32_t r = first; r < end; r++) {
        bool last = r + 1 >= job.height;
        if (!last) make(r + 1);
        const T *up = r == 0 ? m(r, 0) : m(r - 1, 1);
        const T *down = last ? m(r, 1) : m(r + 1, 0);
        Row2x2(job.Out(4 * r), job.Out(4 * r + 1), up, m(r, 0), m(r, 1), w2);
        Row2x2(job.Out(4 * r + 2), job.Out(4 * r + 3), m(r, 0), m(r, 1), down, w2);
    }
    std::free(ring);
}

template <class T>
static void ScaleRows(uint32_t mode, const Job<T> &job, uint32_t firstRow, uint32_t endRow)
{
    uint32_t first, end, f = Factor(mode);
    if (!Scale_WrittenRows(mode, job.height, firstRow, endRow, &first, &end)) return;
    if (mode == 203 || mode == 204) {
        ScaleWhole2Wide(job, f);
    } else if (f == 4) {
        ScaleBand4(job, first / 4, end / 4);
    } else {
        ScaleBand2or3(job, f, first / f, end / f);
    }
}

inline void Scale_ScaleRows(uint32_t mode, void *dst, uint32_t dstPitch, uint32_t dstFirstRow, const void *src,
                     uint32_t srcPitch, uint32_t pixelSize, uint32_t width, uint32_t height, uint32_t firstRow,
                     uint32_t endRow)
{
    auto *d = static_cast<uint8_t *>(dst);
    auto *s = static_cast<const uint8_t *>(src);
    switch (pixelSize) {
    case 1: ScaleRows(mode, Job<uint8_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    case 2: ScaleRows(mode, Job<uint16_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    case 4: ScaleRows(mode, Job<uint32_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    default: break;
    }
}

// ---- hq2x, hq3x, hq4x ----

struct HqColours {
    uint32_t colour[256];
    uint8_t differ[256][256];
};

inline void Scale_HqPrepareColours(const uint32_t *palette, HqColours *out)
{
    uint32_t yuv[256];
    for (int i = 0; i < 256; i++) {
        out->colour[i] = palette[i];
        yuv[i] = Scale_LookupYuv(palette[i]);
    }
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) out->differ[i][j] = Scale_YuvDiffer(yuv[i], yuv[j]);
}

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

// Every pattern gets its own block function, generated from its table row:
// the pairs it tests are tested once, and each output pixel is its mix with
// the weights known at compile time. Patterns with the same row share one
// function. The equal-colour shortcut of the two-colour mixes is left out
// here: the arithmetic gives the same colour and costs less than the branch.

// The neighbours a mix uses, with their weights: at most three.
struct HqOperands {
    uint8_t count, n[3], k[3];
};

constexpr HqOperands OperandsOf(const HqMix &m)
{
    HqOperands ops{};
    for (uint8_t n = 1; n <= 9; n++) {
        if (m.weight[n] == 0) continue;
        if (ops.count == 3) HqTable_Invalid();
        ops.n[ops.count] = n;
        ops.k[ops.count] = m.weight[n];
        ops.count++;
    }
    return ops;
}

template <HqMix M>
[[gnu::always_inline]] static inline uint32_t Apply(const HqWindow &win)
{
    constexpr HqOperands o = OperandsOf(M);
    if constexpr (o.count == 1) {
        return win.w[o.n[0]];
    } else if constexpr (o.count == 2) {
        return Scale_HqMix(win.w[o.n[0]], o.k[0], win.w[o.n[1]], o.k[1], 0, 0, M.shift);
    } else {
        return Scale_HqMix(win.w[o.n[0]], o.k[0], win.w[o.n[1]], o.k[1], win.w[o.n[2]], o.k[2], M.shift);
    }
}

template <HqEntry E>
[[gnu::always_inline]] static inline uint32_t Pixel(const HqWindow &win, const bool *differ)
{
    if constexpr (E.pair == 0) {
        return Apply<E.ifDiffer>(win);
    } else {
        return differ[E.pair] ? Apply<E.ifDiffer>(win) : Apply<E.otherwise>(win);
    }
}

template <int N>
constexpr unsigned PairsUsed(const std::array<HqEntry, N * N> &row)
{
    unsigned used = 0;
    for (const HqEntry &e : row) used |= 1u << e.pair;
    return used;
}

using HqBlock = void (*)(const HqColours &, const HqWindow &, uint32_t *, ptrdiff_t);

template <int N, const HqEntries<N> &Table, int P>
static void Block(const HqColours &colours, const HqWindow &win, uint32_t *out, ptrdiff_t pitch)
{
    if constexpr (P == 0) {
        // A flat area: every mix of nine equal colours is that colour.
        uint32_t c = win.w[5];
        if (win.w[1] == c && win.w[2] == c && win.w[3] == c && win.w[4] == c && win.w[6] == c && win.w[7] == c &&
            win.w[8] == c && win.w[9] == c) {
            for (int r = 0; r < N; r++)
                for (int i = 0; i < N; i++) out[r * pitch + i] = c;
            return;
        }
    }
    constexpr unsigned used = PairsUsed<N>(Table[P]);
    bool differ[5] = {};
    [&]<size_t... K>(std::index_sequence<K...>) {
        ((used & (1u << K) ? differ[K] = Scale_HqDiffer(colours, win, g_hqPairs[K][0], g_hqPairs[K][1]) : false), ...);
    }(std::index_sequence<1, 2, 3, 4>{});
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((out[static_cast<ptrdiff_t>(I / N) * pitch + I % N] = Pixel<Table[P][I]>(win, differ)), ...);
    }(std::make_index_sequence<N * N>{});
}

// The first pattern whose row equals this one's.
template <int N>
consteval std::array<uint8_t, 256> SharedRows(const HqCells<N> &cells)
{
    std::array<uint8_t, 256> first{};
    for (int p = 0; p < 256; p++) {
        first[p] = static_cast<uint8_t>(p);
        for (int q = 0; q < p; q++) {
            if (first[q] == q && cells[q] == cells[p]) {
                first[p] = static_cast<uint8_t>(q);
                break;
            }
        }
    }
    return first;
}

template <int N, const HqEntries<N> &Table, const HqCells<N> &Cells, size_t... P>
consteval std::array<HqBlock, 256> MakeBlocks(std::index_sequence<P...>)
{
    constexpr std::array<uint8_t, 256> shared = SharedRows<N>(Cells);
    return {&Block<N, Table, shared[P]>...};
}

template <int N, const HqEntries<N> &Table, const HqCells<N> &Cells>
static void Filter(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                   const uint32_t *palette)
{
    static constexpr std::array<HqBlock, 256> blocks = MakeBlocks<N, Table, Cells>(std::make_index_sequence<256>{});
    if (height <= 0 || width <= 0) return;
    static_assert(sizeof(HqColours) < 70000, "kept on the stack");
    HqColours colours;
    Scale_HqPrepareColours(palette, &colours);
    auto *base = static_cast<uint32_t *>(dst);
    ptrdiff_t pitch = dstPitch / 4;
    Scale_HqWalk(src, srcPitch, width, height, colours, [&](const HqWindow &win, uint8_t pattern, int32_t x, int32_t y) {
        blocks[pattern](colours, win, base + static_cast<ptrdiff_t>(y) * N * pitch + static_cast<ptrdiff_t>(x) * N, pitch);
    });
}
inline void Scale_Hq2x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width,
                       int32_t height, const uint32_t *palette)
{
    Filter<2, g_hq2xEntries, g_hq2xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}

inline void Scale_Hq3x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width,
                       int32_t height, const uint32_t *palette)
{
    Filter<3, g_hq3xEntries, g_hq3xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}

inline void Scale_Hq4x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width,
                       int32_t height, const uint32_t *palette)
{
    Filter<4, g_hq4xEntries, g_hq4xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}

}  // namespace before
