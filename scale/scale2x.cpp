#include "scale/scale2x.h"

#include <cstdlib>

#if defined(__SSE2__)
#include "scale/simd.h"
#endif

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
[[gnu::always_inline]] static inline Around<T> At(const T *a, const T *e, const T *g, uint32_t l, uint32_t x, uint32_t r)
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
template <class T> static inline T E0(const Around<T> &n) { return n.db ? n.D : n.E; }
template <class T> static inline T E2(const Around<T> &n) { return n.bf ? n.F : n.E; }
template <class T> static inline T E6(const Around<T> &n) { return n.dh ? n.D : n.E; }
template <class T> static inline T E8(const Around<T> &n) { return n.hf ? n.F : n.E; }
template <class T> static inline T E1(const Around<T> &n) { return ((n.db & (n.E != n.C)) | (n.bf & (n.E != n.A))) ? n.B : n.E; }
template <class T> static inline T E3(const Around<T> &n) { return ((n.db & (n.E != n.G)) | (n.dh & (n.E != n.A))) ? n.D : n.E; }
template <class T> static inline T E5(const Around<T> &n) { return ((n.bf & (n.E != n.I)) | (n.hf & (n.E != n.C))) ? n.F : n.E; }
template <class T> static inline T E7(const Around<T> &n) { return ((n.dh & (n.E != n.I)) | (n.hf & (n.E != n.G))) ? n.H : n.E; }

// One block's output rows, written at column x of the rows in `d`: Rows 2,
// 3 or 4 rows of Wide 2 or 3 pixels (Scale2x, the 2-wide variants, Scale3x).
template <int Wide, int Rows, class T>
[[gnu::always_inline]] static inline void PutBlock(T *const *d, const Around<T> &n, uint32_t x)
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
static void PlainRows(T *const *d, const T *a, const T *e, const T *g, uint32_t width, uint32_t from)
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

// ---- The vector worker (x86-64) ----

#if defined(__SSE2__)
template <class T>
struct Sse2;
template <>
struct Sse2<uint8_t> {
    static __m128i Eq(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
    static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
};
template <>
struct Sse2<uint16_t> {
    static __m128i Eq(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
    static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
};
template <>
struct Sse2<uint32_t> {
    static __m128i Eq(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
    static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
    static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
};

// m ? x : e, lane by lane (m all ones or all zeros).
static inline __m128i Pick(__m128i m, __m128i x, __m128i e) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, e)); }

// The rules of Around over one register of pixels: every lane is a mask.
struct AroundRun {
    __m128i A, B, C, D, E, F, G, H, I;
    __m128i db, bf, dh, hf;
};

template <class T>
[[gnu::always_inline]] static inline AroundRun RunAt(const T *a, const T *e, const T *g, uint32_t x)
{
    using V = Sse2<T>;
    AroundRun n;
    n.A = Simd_Load(a + x - 1), n.B = Simd_Load(a + x), n.C = Simd_Load(a + x + 1);
    n.D = Simd_Load(e + x - 1), n.E = Simd_Load(e + x), n.F = Simd_Load(e + x + 1);
    n.G = Simd_Load(g + x - 1), n.H = Simd_Load(g + x), n.I = Simd_Load(g + x + 1);
    // Both pairs equal, or either: the edge holds when neither pair is equal.
    __m128i flat = _mm_or_si128(V::Eq(n.B, n.H), V::Eq(n.D, n.F));
    n.db = _mm_andnot_si128(flat, V::Eq(n.D, n.B));
    n.bf = _mm_andnot_si128(flat, V::Eq(n.B, n.F));
    n.dh = _mm_andnot_si128(flat, V::Eq(n.D, n.H));
    n.hf = _mm_andnot_si128(flat, V::Eq(n.H, n.F));
    return n;
}

// The lanes of `mask` where q differs from e.
template <class T>
static inline __m128i Unless(__m128i mask, __m128i e, __m128i q)
{
    return _mm_andnot_si128(Sse2<T>::Eq(e, q), mask);
}

// Two outputs per source pixel, interleaved: p0 q0 p1 q1 ...
template <class T>
static inline void Put2(T *out, __m128i p, __m128i q)
{
    Simd_Store(out, Sse2<T>::Lo(p, q));
    Simd_Store(out + 16 / sizeof(T), Sse2<T>::Hi(p, q));
}

// The plain worker's output, a register of pixels at a time between the
// first and the last column; the columns the registers do not reach are
// left to the plain worker. Scale3x is vectorised for 32-bit pixels only.
template <int Wide, int Rows, class T>
static void VectorRows(T *const *d, const T *a, const T *e, const T *g, uint32_t width)
{
    constexpr uint32_t lanes = 16 / sizeof(T);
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
            AroundRun n = RunAt(a, e, g, x);
            __m128i e0 = Pick(n.db, n.D, n.E), e2 = Pick(n.bf, n.F, n.E);
            __m128i e6 = Pick(n.dh, n.D, n.E), e8 = Pick(n.hf, n.F, n.E);
            if constexpr (Wide == 3) {
                __m128i e1 = Pick(_mm_or_si128(Unless<T>(n.db, n.E, n.C), Unless<T>(n.bf, n.E, n.A)), n.B, n.E);
                __m128i e3 = Pick(_mm_or_si128(Unless<T>(n.db, n.E, n.G), Unless<T>(n.dh, n.E, n.A)), n.D, n.E);
                __m128i e5 = Pick(_mm_or_si128(Unless<T>(n.bf, n.E, n.I), Unless<T>(n.hf, n.E, n.C)), n.F, n.E);
                __m128i e7 = Pick(_mm_or_si128(Unless<T>(n.dh, n.E, n.I), Unless<T>(n.hf, n.E, n.G)), n.H, n.E);
                Simd_Put3(d[0] + 3 * x, e0, e1, e2);
                Simd_Put3(d[1] + 3 * x, e3, n.E, e5);
                Simd_Put3(d[2] + 3 * x, e6, e7, e8);
            } else {
                Put2(d[0] + 2 * x, e0, e2);
                if constexpr (Rows > 2) {
                    __m128i e3 = Pick(_mm_or_si128(Unless<T>(n.db, n.E, n.G), Unless<T>(n.dh, n.E, n.A)), n.D, n.E);
                    __m128i e5 = Pick(_mm_or_si128(Unless<T>(n.bf, n.E, n.I), Unless<T>(n.hf, n.E, n.C)), n.F, n.E);
                    for (int m = 1; m + 1 < Rows; m++) Put2(d[m] + 2 * x, e3, e5);
                }
                Put2(d[Rows - 1] + 2 * x, e6, e8);
            }
        }
        PlainRows<Wide, Rows>(d, a, e, g, width, x);
    }
}
static constexpr int32_t s_bestPath = SCALE_PATH_SSE2;
#else
static constexpr int32_t s_bestPath = SCALE_PATH_PLAIN;
#endif

static int32_t s_path = s_bestPath;

int32_t Scale_SetPath(int32_t path)
{
    s_path = path < SCALE_PATH_PLAIN ? SCALE_PATH_PLAIN : path > s_bestPath ? s_bestPath : path;
    return s_path;
}

int32_t Scale_Path()
{
    return s_path;
}

int32_t Scale_BestPath()
{
    return s_bestPath;
}

template <int Wide, int Rows, class T>
static void Worker(T *const *d, const T *a, const T *e, const T *g, uint32_t width)
{
#if defined(__SSE2__)
    if (s_path == SCALE_PATH_SSE2) {
        VectorRows<Wide, Rows>(d, a, e, g, width);
        return;
    }
#endif
    PlainRows<Wide, Rows>(d, a, e, g, width, 0);
}

template <class T>
static void Row2x2(T *d0, T *d1, const T *a, const T *e, const T *g, uint32_t width)
{
    T *d[] = {d0, d1};
    Worker<2, 2>(d, a, e, g, width);
}

template <class T>
static void Row2x3(T *d0, T *d1, T *d2, const T *a, const T *e, const T *g, uint32_t width)
{
    T *d[] = {d0, d1, d2};
    Worker<2, 3>(d, a, e, g, width);
}

template <class T>
static void Row2x4(T *d0, T *d1, T *d2, T *d3, const T *a, const T *e, const T *g, uint32_t width)
{
    T *d[] = {d0, d1, d2, d3};
    Worker<2, 4>(d, a, e, g, width);
}

template <class T>
static void Row3x3(T *d0, T *d1, T *d2, const T *a, const T *e, const T *g, uint32_t width)
{
    T *d[] = {d0, d1, d2};
    Worker<3, 3>(d, a, e, g, width);
}

#define SCALE_WORKERS(bits)                                                                                        \
    void Scale_Row2x2Px##bits(uint##bits##_t *d0, uint##bits##_t *d1, const uint##bits##_t *above,                \
                              const uint##bits##_t *own, const uint##bits##_t *below, uint32_t width)             \
    {                                                                                                              \
        Row2x2(d0, d1, above, own, below, width);                                                                  \
    }                                                                                                              \
    void Scale_Row2x3Px##bits(uint##bits##_t *d0, uint##bits##_t *d1, uint##bits##_t *d2,                         \
                              const uint##bits##_t *above, const uint##bits##_t *own, const uint##bits##_t *below, \
                              uint32_t width)                                                                      \
    {                                                                                                              \
        Row2x3(d0, d1, d2, above, own, below, width);                                                              \
    }                                                                                                              \
    void Scale_Row2x4Px##bits(uint##bits##_t *d0, uint##bits##_t *d1, uint##bits##_t *d2, uint##bits##_t *d3,     \
                              const uint##bits##_t *above, const uint##bits##_t *own, const uint##bits##_t *below, \
                              uint32_t width)                                                                      \
    {                                                                                                              \
        Row2x4(d0, d1, d2, d3, above, own, below, width);                                                          \
    }                                                                                                              \
    void Scale_Row3x3Px##bits(uint##bits##_t *d0, uint##bits##_t *d1, uint##bits##_t *d2,                         \
                              const uint##bits##_t *above, const uint##bits##_t *own, const uint##bits##_t *below, \
                              uint32_t width)                                                                      \
    {                                                                                                              \
        Row3x3(d0, d1, d2, above, own, below, width);                                                              \
    }

SCALE_WORKERS(8)
SCALE_WORKERS(16)
SCALE_WORKERS(32)
#undef SCALE_WORKERS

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

int Scale_WrittenRows(uint32_t mode, uint32_t height, uint32_t firstRow, uint32_t endRow, uint32_t *first,
                      uint32_t *end)
{
    *first = 0;
    *end = 0;
    uint32_t f = Factor(mode);
    if (f == 0 || height == 0) return 0;
    uint32_t start = firstRow, stop = endRow < height ? endRow : height;
    if (mode == 203 || mode == 204) {
        start = 0;
        stop = height;
    } else if (f == 4) {
        if (firstRow <= 1) {
            start = 0;
            if (stop < 2) stop = 2;
        }
        // Reaching row height - 2 takes the last row along: its Scale2x rows
        // are made together with those of the row above.
        if (stop > start && height >= 2 && stop >= height - 1) stop = height;
    } else if (firstRow == 0 && stop < 1) {
        stop = 1;
    }
    if (stop <= start) return 0;
    *first = start * f;
    *end = stop * f;
    return 1;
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

void Scale_ScaleRows(uint32_t mode, void *dst, uint32_t dstPitch, uint32_t dstFirstRow, const void *src,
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
