#include "scale/hq.h"

#include "scale/hqtable.h"
#include "scale/scale2x.h"
#include "scale/yuv.h"

#if defined(__SSE2__)
#include "scale/simd.h"
#endif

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
        return win.W(o.n[0]);
    } else if constexpr (o.count == 2) {
        return Scale_HqMix(win.W(o.n[0]), o.k[0], win.W(o.n[1]), o.k[1], 0, 0, M.shift);
    } else {
        return Scale_HqMix(win.W(o.n[0]), o.k[0], win.W(o.n[1]), o.k[1], win.W(o.n[2]), o.k[2], M.shift);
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

// A table row with the cells equal to pattern 0's (already drawn) left
// empty: no pair, no weights.
template <int N>
constexpr std::array<HqEntry, N * N> CellsOver0(const std::array<HqEntry, N * N> &row, const std::array<HqEntry, N * N> &zero)
{
    std::array<HqEntry, N * N> over = row;
    for (int i = 0; i < N * N; i++)
        if (row[i] == zero[i]) over[i] = HqEntry{};
    return over;
}

using HqBlock = void (*)(const HqColours &, const HqWindow &, uint32_t *, ptrdiff_t);

// With `Over`, the block has already been drawn as pattern 0 and only its
// pixels whose cell differs from pattern 0's are drawn.
template <int N, const HqEntries<N> &Table, int P, bool Over = false>
[[gnu::always_inline]] static inline void Block(const HqColours &colours, const HqWindow &win, uint32_t *out, ptrdiff_t pitch)
{
    if constexpr (P == 0 && !Over) {
        // A flat area: every mix of nine equal colours is that colour.
        uint32_t c = win.W(5);
        if (win.W(1) == c && win.W(2) == c && win.W(3) == c && win.W(4) == c && win.W(6) == c && win.W(7) == c &&
            win.W(8) == c && win.W(9) == c) {
            for (int r = 0; r < N; r++)
                for (int i = 0; i < N; i++) out[r * pitch + i] = c;
            return;
        }
    }
    constexpr std::array<HqEntry, N * N> row = Over ? CellsOver0<N>(Table[P], Table[0]) : Table[P];
    constexpr unsigned used = PairsUsed<N>(row);
    bool differ[5] = {};
    [&]<size_t... K>(std::index_sequence<K...>) {
        ((used & (1u << K) ? differ[K] = Scale_HqDiffer(colours, win, g_hqPairs[K][0], g_hqPairs[K][1]) : false), ...);
    }(std::index_sequence<1, 2, 3, 4>{});
    auto put = [&](auto i) {
        constexpr size_t I = decltype(i)::value;
        if constexpr (!(Over && row[I] == HqEntry{})) out[static_cast<ptrdiff_t>(I / N) * pitch + I % N] = Pixel<row[I]>(win, differ);
    };
    [&]<size_t... I>(std::index_sequence<I...>) {
        (put(std::integral_constant<size_t, I>{}), ...);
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

template <int N, const HqEntries<N> &Table, const HqCells<N> &Cells, bool Over, size_t... P>
consteval std::array<HqBlock, 256> MakeBlocks(std::index_sequence<P...>)
{
    constexpr std::array<uint8_t, 256> shared = SharedRows<N>(Cells);
    return {&Block<N, Table, shared[P], Over>...};
}

// The patterns drawn exactly as pattern 0.
template <int N, const HqEntries<N> &Table>
consteval std::array<bool, 256> DrawnAs0()
{
    std::array<bool, 256> same{};
    for (int p = 0; p < 256; p++) same[p] = Table[p] == Table[0];
    return same;
}

#if defined(__SSE2__)
// A mix over HQ_RUN pixels at once: the neighbours' channels widened to 16
// bits (two pixels a register, `lo` and `hi`), weighted, summed and shifted
// per channel as Scale_HqMix does, which no channel's sum can overflow.
template <HqMix M>
[[gnu::always_inline]] static inline __m128i MixRun(const __m128i *lo, const __m128i *hi)
{
    auto sum = [](const __m128i *v) {
        constexpr HqOperands o = OperandsOf(M);
        __m128i s = _mm_mullo_epi16(v[o.n[0]], _mm_set1_epi16(o.k[0]));
        if constexpr (o.count > 1) s = _mm_add_epi16(s, _mm_mullo_epi16(v[o.n[1]], _mm_set1_epi16(o.k[1])));
        if constexpr (o.count > 2) s = _mm_add_epi16(s, _mm_mullo_epi16(v[o.n[2]], _mm_set1_epi16(o.k[2])));
        return _mm_srli_epi16(s, M.shift);
    };
    return _mm_packus_epi16(sum(lo), sum(hi));
}

// Pattern 0 for HQ_RUN pixels side by side. Its row tests no pair, so every
// pixel of every block is one mix: made for the run at once, then written
// block row by block row.
// The neighbours the mixes of a table row use, bit k for wk.
template <int N>
constexpr unsigned NeighboursUsed(const std::array<HqEntry, N * N> &row)
{
    unsigned used = 0;
    for (const HqEntry &e : row)
        for (int k = 1; k <= 9; k++) used |= (e.ifDiffer.weight[k] != 0 || e.otherwise.weight[k] != 0) << k;
    return used;
}

template <int N, const HqEntries<N> &Table>
[[gnu::always_inline]] static inline void FlatRun(const HqWindow &win, uint32_t *out, ptrdiff_t pitch)
{
    static_assert(HQ_RUN == 4, "one register of pixels");
    static_assert(PairsUsed<N>(Table[0]) == 1, "pattern 0 tests no pair");
    constexpr unsigned used = NeighboursUsed<N>(Table[0]);
    __m128i lo[10], hi[10];
    const __m128i zero = _mm_setzero_si128();
    [&]<size_t... K>(std::index_sequence<K...>) {
        auto load = [&](auto k) {
            constexpr int n = decltype(k)::value;
            if constexpr ((used >> n & 1) != 0) {
                __m128i v = Simd_Load(win.colour[(n - 1) / 3] + (n - 1) % 3);
                lo[n] = _mm_unpacklo_epi8(v, zero);
                hi[n] = _mm_unpackhi_epi8(v, zero);
            }
        };
        (load(std::integral_constant<int, static_cast<int>(K) + 1>{}), ...);
    }(std::make_index_sequence<9>{});
    // Row by row of the blocks, so that few mixes are held at once.
    auto putRow = [&](auto r) {
        constexpr int R = decltype(r)::value;
        uint32_t *row = out + R * pitch;
        __m128i p[N];
        [&]<size_t... J>(std::index_sequence<J...>) {
            ((p[J] = MixRun<Table[0][R * N + J].ifDiffer>(lo, hi)), ...);
        }(std::make_index_sequence<N>{});
        if constexpr (N == 2) {
            Simd_Store(row, _mm_unpacklo_epi32(p[0], p[1]));
            Simd_Store(row + 4, _mm_unpackhi_epi32(p[0], p[1]));
        } else if constexpr (N == 3) {
            Simd_Put3(row, p[0], p[1], p[2]);
        } else {
            __m128i ab0 = _mm_unpacklo_epi32(p[0], p[1]), cd0 = _mm_unpacklo_epi32(p[2], p[3]);
            __m128i ab1 = _mm_unpackhi_epi32(p[0], p[1]), cd1 = _mm_unpackhi_epi32(p[2], p[3]);
            Simd_Store(row, _mm_unpacklo_epi64(ab0, cd0));
            Simd_Store(row + 4, _mm_unpackhi_epi64(ab0, cd0));
            Simd_Store(row + 8, _mm_unpacklo_epi64(ab1, cd1));
            Simd_Store(row + 12, _mm_unpackhi_epi64(ab1, cd1));
        }
    };
    [&]<size_t... R>(std::index_sequence<R...>) {
        (putRow(std::integral_constant<int, static_cast<int>(R)>{}), ...);
    }(std::make_index_sequence<N>{});
}
#endif

template <int N, const HqEntries<N> &Table, const HqCells<N> &Cells>
static void Filter(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                   const uint32_t *palette)
{
    static constexpr std::array<HqBlock, 256> blocks = MakeBlocks<N, Table, Cells, false>(std::make_index_sequence<256>{});
    if (height <= 0 || width <= 0) return;
    const HqColours &colours = *Scale_HqColoursOf(palette);
    auto *base = static_cast<uint32_t *>(dst);
    ptrdiff_t pitch = dstPitch / 4;
    auto blockAt = [&](int32_t x, int32_t y) {
        return base + static_cast<ptrdiff_t>(y) * N * pitch + static_cast<ptrdiff_t>(x) * N;
    };
    auto visit = [&](const HqWindow &win, uint8_t pattern, int32_t x, int32_t y) {
        uint32_t *out = blockAt(x, y);
        // Pattern 0, no neighbour differing, is most of a game's picture.
        if (pattern == 0) {
            Block<N, Table, 0>(colours, win, out, pitch);
        } else {
            blocks[pattern](colours, win, out, pitch);
        }
    };
#if defined(__SSE2__)
    if (Scale_Path() != SCALE_PATH_PLAIN) {
        static constexpr std::array<HqBlock, 256> over = MakeBlocks<N, Table, Cells, true>(std::make_index_sequence<256>{});
        static constexpr std::array<bool, 256> drawnAs0 = DrawnAs0<N, Table>();
        auto visitOver = [&](const HqWindow &win, uint8_t pattern, int32_t x, int32_t y) {
            if (!drawnAs0[pattern]) over[pattern](colours, win, blockAt(x, y), pitch);
        };
        Scale_HqWalkRuns(src, srcPitch, width, height, colours, true, visit, visitOver, [&](const HqWindow &win, int32_t x, int32_t y) {
            FlatRun<N, Table>(win, blockAt(x, y), pitch);
        });
        return;
    }
#endif
    Scale_HqWalk(src, srcPitch, width, height, colours, visit);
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
