#include "scale/hq.h"

#include "scale/hqtable.h"
#include "scale/yuv.h"

#include <utility>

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
    const HqColours &colours = *Scale_HqColoursOf(palette);
    auto *base = static_cast<uint32_t *>(dst);
    ptrdiff_t pitch = dstPitch / 4;
    Scale_HqWalk(src, srcPitch, width, height, colours, [&](const HqWindow &win, uint8_t pattern, int32_t x, int32_t y) {
        blocks[pattern](colours, win, base + static_cast<ptrdiff_t>(y) * N * pitch + static_cast<ptrdiff_t>(x) * N, pitch);
    });
}

void Scale_Hq2x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette)
{
    Filter<2, g_hq2xEntries, g_hq2xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}

void Scale_Hq3x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette)
{
    Filter<3, g_hq3xEntries, g_hq3xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}

void Scale_Hq4x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette)
{
    Filter<4, g_hq4xEntries, g_hq4xCells>(src, srcPitch, dst, dstPitch, width, height, palette);
}
