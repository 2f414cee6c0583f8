// The row workers of the Scale2x family as templates, for scale/scale2x.cpp
// and the AVX2 build of the vector worker (scale/scale2x_avx2.cpp): the
// rules of one pixel, the plain worker, and the vector worker over any
// register width, given its operations by an `Isa` record. Everything here
// has internal linkage, so each file keeps its own code for its own target.
#pragma once

#include <cstdint>

namespace {

// ---- The rules of one source pixel ----

// The neighbourhood of E and the four edge tests every output pixel of the
// family starts from: `db` is "B differs from H, D from F, and D equals B",
// and likewise `bf`, `dh`, `hf` for the other three corners. Written without
// branches: noise in the picture defeats prediction.
template <class T>
struct Around {
    T A, B, C, D, E, F, G, H, I;
    bool db, bf, dh, hf;
};

template <class T>
[[gnu::always_inline]] inline Around<T> At(const T *a, const T *e, const T *g, uint32_t l, uint32_t x, uint32_t r)
{
    Around<T> n{a[l], a[x], a[r], e[l], e[x], e[r], g[l], g[x], g[r], false, false, false, false};
    bool edge = (n.B != n.H) & (n.D != n.F);
    n.db = edge & (n.D == n.B);
    n.bf = edge & (n.B == n.F);
    n.dh = edge & (n.D == n.H);
    n.hf = edge & (n.H == n.F);
    return n;
}

// The block's pixels in reading order of the 3 x 3 block; the Scale2x block
// is its corners (E0 E2 / E6 E8) and the middle rows of the 2-wide variants
// are E3 and E5.
template <class T> inline T E0(const Around<T> &n) { return n.db ? n.D : n.E; }
template <class T> inline T E2(const Around<T> &n) { return n.bf ? n.F : n.E; }
template <class T> inline T E6(const Around<T> &n) { return n.dh ? n.D : n.E; }
template <class T> inline T E8(const Around<T> &n) { return n.hf ? n.F : n.E; }
template <class T> inline T E1(const Around<T> &n) { return ((n.db & (n.E != n.C)) | (n.bf & (n.E != n.A))) ? n.B : n.E; }
template <class T> inline T E3(const Around<T> &n) { return ((n.db & (n.E != n.G)) | (n.dh & (n.E != n.A))) ? n.D : n.E; }
template <class T> inline T E5(const Around<T> &n) { return ((n.bf & (n.E != n.I)) | (n.hf & (n.E != n.C))) ? n.F : n.E; }
template <class T> inline T E7(const Around<T> &n) { return ((n.dh & (n.E != n.I)) | (n.hf & (n.E != n.G))) ? n.H : n.E; }

// One block's output rows, written at column x of the rows in `d`: Rows 2,
// 3 or 4 rows of Wide 2 or 3 pixels (Scale2x, the 2-wide variants, Scale3x).
template <int Wide, int Rows, class T>
[[gnu::always_inline]] inline void PutBlock(T *const *d, const Around<T> &n, uint32_t x)
{
    if constexpr (Wide == 3) {
        T *o0 = d[0] + 3 * x, *o1 = d[1] + 3 * x, *o2 = d[2] + 3 * x;
        o0[0] = E0(n), o0[1] = E1(n), o0[2] = E2(n);
        o1[0] = E3(n), o1[1] = n.E, o1[2] = E5(n);
        o2[0] = E6(n), o2[1] = E7(n), o2[2] = E8(n);
    } else {
        d[0][2 * x] = E0(n), d[0][2 * x + 1] = E2(n);
        for (int m = 1; m + 1 < Rows; m++) d[m][2 * x] = E3(n), d[m][2 * x + 1] = E5(n);
        d[Rows - 1][2 * x] = E6(n), d[Rows - 1][2 * x + 1] = E8(n);
    }
}

// The plain worker, the same on every machine: all the block's rows in one
// left-to-right walk over the three source rows, columns [from, width). The
// first and last pixels of a row repeat their own column in place of the
// missing neighbour; all others use both neighbours unchanged.
template <int Wide, int Rows, class T>
void PlainRows(T *const *d, const T *a, const T *e, const T *g, uint32_t width, uint32_t from)
{
    if (width == 0) return;
    if (width == 1) {
        PutBlock<Wide, Rows>(d, At(a, e, g, 0, 0, 0), 0);
        return;
    }
    if (from == 0) PutBlock<Wide, Rows>(d, At(a, e, g, 0, 0, 1), 0), from = 1;
    for (uint32_t x = from; x + 1 < width; x++) PutBlock<Wide, Rows>(d, At(a, e, g, x - 1, x, x + 1), x);
    PutBlock<Wide, Rows>(d, At(a, e, g, width - 2, width - 1, width - 1), width - 1);
}

// ---- The vector worker ----

// Isa gives: the register type R and its width in bytes; Load, Store; And,
// Or, AndNot (~a & b); Eq<T> lane by lane; Put2<T>, two outputs per lane
// interleaved (p0 q0 p1 q1 ...); Put3, three per 32-bit lane.
template <class Isa, class T>
struct AroundRun {
    using R = typename Isa::R;
    R A, B, C, D, E, F, G, H, I;
    R db, bf, dh, hf;
};

template <class Isa, class T>
[[gnu::always_inline]] inline AroundRun<Isa, T> RunAt(const T *a, const T *e, const T *g, uint32_t x)
{
    AroundRun<Isa, T> n;
    n.A = Isa::Load(a + x - 1), n.B = Isa::Load(a + x), n.C = Isa::Load(a + x + 1);
    n.D = Isa::Load(e + x - 1), n.E = Isa::Load(e + x), n.F = Isa::Load(e + x + 1);
    n.G = Isa::Load(g + x - 1), n.H = Isa::Load(g + x), n.I = Isa::Load(g + x + 1);
    // The edge holds where neither pair is equal.
    auto flat = Isa::Or(Isa::template Eq<T>(n.B, n.H), Isa::template Eq<T>(n.D, n.F));
    n.db = Isa::AndNot(flat, Isa::template Eq<T>(n.D, n.B));
    n.bf = Isa::AndNot(flat, Isa::template Eq<T>(n.B, n.F));
    n.dh = Isa::AndNot(flat, Isa::template Eq<T>(n.D, n.H));
    n.hf = Isa::AndNot(flat, Isa::template Eq<T>(n.H, n.F));
    return n;
}

// m ? x : e, lane by lane (m all ones or all zeros).
template <class Isa, class R>
[[gnu::always_inline]] inline R Pick(R m, R x, R e)
{
    return Isa::Or(Isa::And(m, x), Isa::AndNot(m, e));
}

// Where one of two masks holds and E differs from the pixel beside it:
// (m1 & E != q1) | (m2 & E != q2).
template <class Isa, class T, class R>
[[gnu::always_inline]] inline R Either(R m1, R q1, R m2, R q2, R e)
{
    return Isa::Or(Isa::AndNot(Isa::template Eq<T>(e, q1), m1), Isa::AndNot(Isa::template Eq<T>(e, q2), m2));
}

// The plain worker's output, a register of pixels at a time between the
// first and the last column; the columns the registers do not reach are
// left to the plain worker. Scale3x is vectorised for 32-bit pixels only.
template <class Isa, int Wide, int Rows, class T>
[[gnu::always_inline]] inline void VectorRows(T *const *d, const T *a, const T *e, const T *g, uint32_t width)
{
    constexpr uint32_t lanes = Isa::bytes / sizeof(T);
    if constexpr (Wide == 3 && sizeof(T) != 4) {
        PlainRows<Wide, Rows>(d, a, e, g, width, 0);
    } else {
        if (width < lanes + 2) {
            PlainRows<Wide, Rows>(d, a, e, g, width, 0);
            return;
        }
        PutBlock<Wide, Rows>(d, At(a, e, g, 0, 0, 1), 0);
        uint32_t x = 1;
        for (; x + lanes < width; x += lanes) {
            AroundRun<Isa, T> n = RunAt<Isa>(a, e, g, x);
            auto e0 = Pick<Isa>(n.db, n.D, n.E), e2 = Pick<Isa>(n.bf, n.F, n.E);
            auto e6 = Pick<Isa>(n.dh, n.D, n.E), e8 = Pick<Isa>(n.hf, n.F, n.E);
            if constexpr (Wide == 3) {
                auto e1 = Pick<Isa>(Either<Isa, T>(n.db, n.C, n.bf, n.A, n.E), n.B, n.E);
                auto e3 = Pick<Isa>(Either<Isa, T>(n.db, n.G, n.dh, n.A, n.E), n.D, n.E);
                auto e5 = Pick<Isa>(Either<Isa, T>(n.bf, n.I, n.hf, n.C, n.E), n.F, n.E);
                auto e7 = Pick<Isa>(Either<Isa, T>(n.dh, n.I, n.hf, n.G, n.E), n.H, n.E);
                Isa::Put3(d[0] + 3 * x, e0, e1, e2);
                Isa::Put3(d[1] + 3 * x, e3, n.E, e5);
                Isa::Put3(d[2] + 3 * x, e6, e7, e8);
            } else {
                Isa::template Put2<T>(d[0] + 2 * x, e0, e2);
                if constexpr (Rows > 2) {
                    auto e3 = Pick<Isa>(Either<Isa, T>(n.db, n.G, n.dh, n.A, n.E), n.D, n.E);
                    auto e5 = Pick<Isa>(Either<Isa, T>(n.bf, n.I, n.hf, n.C, n.E), n.F, n.E);
                    for (int m = 1; m + 1 < Rows; m++) Isa::template Put2<T>(d[m] + 2 * x, e3, e5);
                }
                Isa::template Put2<T>(d[Rows - 1] + 2 * x, e6, e8);
            }
        }
        PlainRows<Wide, Rows>(d, a, e, g, width, x);
    }
}

}  // namespace
