/*
 * Magnifies a band of source rows by comparing neighbouring pixels, using plain, 128-bit or
 * 256-bit row code picked at run time. Scale_ScaleRows turns the pixel size into a type, ScaleRows
 * turns the mode into a band routine, and that routine feeds each row with its two neighbours
 * through a Row helper to Worker. Worker reads the shared s_path on every row, so Scale_SetPath
 * takes effect from the next row worker call. Factor 4 runs the doubling step twice through a
 * small ring of scratch rows.
 */
#include "scale/scale2x.h"

#include <cstdlib>

#include "scale/scale2x_avx2.h"
#include "scale/scale2x_rows.h"

#if defined(__SSE2__)
#include "scale/simd.h"
#endif

// ---- The vector workers (x86-64) ----

#if defined(__SSE2__)
struct Sse2Isa {
    using R = __m128i;
    static constexpr uint32_t bytes = 16;
    static R Load(const void *p) { return Simd_Load(p); }
    static void Store(void *p, R v) { Simd_Store(p, v); }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    // The first operand is the inverted one: the result is (not a) and b, so swapping the
    // arguments changes it.
    static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    template <class T>
    static R Eq(R a, R b)
    {
        // Equal lanes become all ones and unequal lanes all zeros, so the result serves directly
        // as a mask for And, Or and AndNot.
        if constexpr (sizeof(T) == 1) return _mm_cmpeq_epi8(a, b);
        if constexpr (sizeof(T) == 2) return _mm_cmpeq_epi16(a, b);
        if constexpr (sizeof(T) == 4) return _mm_cmpeq_epi32(a, b);
    }
    template <class T>
    static void Put2(T *out, R p, R q)
    {
        // Offsets count pixels: 16, 8 and 4 each lie 16 bytes on, where the second half of p0 q0
        // p1 q1 ... goes. The comma keeps both stores under the one condition.
        if constexpr (sizeof(T) == 1) Store(out, _mm_unpacklo_epi8(p, q)), Store(out + 16, _mm_unpackhi_epi8(p, q));
        if constexpr (sizeof(T) == 2) Store(out, _mm_unpacklo_epi16(p, q)), Store(out + 8, _mm_unpackhi_epi16(p, q));
        if constexpr (sizeof(T) == 4) Store(out, _mm_unpacklo_epi32(p, q)), Store(out + 4, _mm_unpackhi_epi32(p, q));
    }
    static void Put3(uint32_t *out, R p, R q, R r) { Simd_Put3(out, p, q, r); }
};

#endif

// The best path of this machine: AVX2 when the build has it and the
// processor runs it.
static int32_t BestPath()
{
#if defined(__SSE2__)
    // Both tests matter: without AVX2 in the build Scale_Avx2Rows has an empty body and the output
    // rows would stay unwritten.
    if (Scale_Avx2Built() && __builtin_cpu_supports("avx2")) return SCALE_PATH_AVX2;
    return SCALE_PATH_SSE2;
#else
    return SCALE_PATH_PLAIN;
#endif
}

// Must stay above s_path, which copies it: statics in one file are initialised in order of
// definition. Until then both are zero, which equals SCALE_PATH_PLAIN.
static const int32_t s_bestPath = BestPath();
static int32_t s_path = s_bestPath;

int32_t Scale_SetPath(int32_t path)
{
    // Clamps to the range plain to best. With SSE2 as the best, a request for 2 gives 1, and -5
    // gives 0.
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
    if (s_path == SCALE_PATH_AVX2) {
        // The block shape travels as a number because the AVX2 templates are instantiated in their
        // own file: Wide 2 and Rows 3 give 23, which the switch there must know.
        Scale_Avx2Rows(Wide * 10 + Rows, d, a, e, g, width);
        return;
    }
    if (s_path == SCALE_PATH_SSE2) {
        VectorRows<Sse2Isa, Wide, Rows>(d, a, e, g, width);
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

// Gives the file-local templates their public names, one set for each pixel width: bits 8 pastes
// into Scale_Row2x2Px8 on uint8_t.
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
    // Both pitches count bytes, not pixels, since they are added to byte pointers before the cast
    // to T.
    uint32_t dstPitch;
    uint32_t dstFirstRow;
    // Addresses source row 0 whatever the band is, unlike dst: the rows beside the band are read
    // as neighbours too.
    const uint8_t *src;
    uint32_t srcPitch;
    uint32_t width;
    uint32_t height;

    // The row must not be below dstFirstRow, or the unsigned difference wraps. With dstFirstRow 20
    // and pitch 100, row 22 lies 200 bytes into dst.
    T *Out(uint32_t row) const { return reinterpret_cast<T *>(dst + (size_t)(row - dstFirstRow) * dstPitch); }
    const T *In(uint32_t row) const { return reinterpret_cast<const T *>(src + (size_t)row * srcPitch); }
    const T *Above(uint32_t row) const { return In(row == 0 ? 0 : row - 1); }
    // The edge row is its own neighbour: at height 5, row 4 gets row 4 back. The height must not
    // be 0, which Scale_WrittenRows has ruled out before a Job is used.
    const T *Below(uint32_t row) const { return In(row + 1 >= height ? height - 1 : row + 1); }
};

// The vertical factor only: 203 and 204 give 3 and 4 although their output is 2 wide, so callers
// must single those modes out. 0 marks an unknown mode.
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

// Widens the band in source rows, then multiplies by the factor. In mode 4 at height 10, band [1,
// 2) becomes [0, 2) and gives rows 0 to 8, while [5, 9) becomes [5, 10) and gives 20 to 40.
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
            // Applies to an empty band at row 0 as well, so [0, 0) still writes the output of rows
            // 0 and 1.
            if (stop < 2) stop = 2;
        }
        // Reaching row height - 2 takes the last row along: its Scale2x rows
        // are made together with those of the row above.
        if (stop > start && height >= 2 && stop >= height - 1) stop = height;
    } else if (firstRow == 0 && stop < 1) {
        // An empty band at row 0 is stretched to one row for factors 2 and 3.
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
            // Source row 5 fills destination rows 10 and 11 here, or 15 to 17 at factor 3.
            Row2x2(job.Out(2 * r), job.Out(2 * r + 1), a, e, g, job.width);
        } else {
            Row3x3(job.Out(3 * r), job.Out(3 * r + 1), job.Out(3 * r + 2), a, e, g, job.width);
        }
    }
}

template <class T>
static void ScaleWhole2Wide(const Job<T> &job, uint32_t rows)
{
    // Runs over the full height, so dst must have room for every output row.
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
    // Three pairs of rows, each twice the source width. The cast comes first so that the product
    // is computed in size_t.
    T *ring = static_cast<T *>(std::malloc((size_t)6 * w2 * sizeof(T)));
    if (ring == nullptr) return;
    // Row 4, half 1 is found at ring row (4 % 3) * 2 + 1 = 3.
    auto m = [&](uint32_t r, uint32_t half) { return ring + ((r % 3) * 2 + half) * (size_t)w2; };
    auto make = [&](uint32_t r) { Row2x2(m(r, 0), m(r, 1), job.Above(r), job.In(r), job.Below(r), job.width); };

    // Only the first row of the band needs this: later rows find the pair above them still in the
    // ring.
    if (first > 0) make(first - 1);
    make(first);
    for (uint32_t r = first; r < end; r++) {
        bool last = r + 1 >= job.height;
        // Overwrites the pair of row r - 2, which is no longer needed. At r = 5, row 6 replaces
        // row 3 in pair 0 while rows 4 and 5 stay in pairs 1 and 2.
        if (!last) make(r + 1);
        // The doubled image is clamped at its top and bottom just as Job clamps the source.
        const T *up = r == 0 ? m(r, 0) : m(r - 1, 1);
        const T *down = last ? m(r, 1) : m(r + 1, 0);
        // Second pass, on rows already doubled, hence w2. For r = 3, M(6) yields output rows 12
        // and 13, and M(7) yields 14 and 15.
        Row2x2(job.Out(4 * r), job.Out(4 * r + 1), up, m(r, 0), m(r, 1), w2);
        Row2x2(job.Out(4 * r + 2), job.Out(4 * r + 3), m(r, 0), m(r, 1), down, w2);
    }
    std::free(ring);
}

template <class T>
static void ScaleRows(uint32_t mode, const Job<T> &job, uint32_t firstRow, uint32_t endRow)
{
    uint32_t first, end, f = Factor(mode);
    // Leaves before the divisions below when the factor or the height is 0.
    if (!Scale_WrittenRows(mode, job.height, firstRow, endRow, &first, &end)) return;
    // Must come before the factor tests: 204 also has factor 4, and 203 would otherwise land in
    // the 3-wide code.
    if (mode == 203 || mode == 204) {
        ScaleWhole2Wide(job, f);
    } else if (f == 4) {
        // Divides exactly, as both bounds are multiples of the factor, and so recovers the widened
        // band rather than the caller's.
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
    // The values follow the field order of Job. Several neighbours share the type uint32_t, so
    // reordering the fields would still compile but mix them up.
    case 1: ScaleRows(mode, Job<uint8_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    case 2: ScaleRows(mode, Job<uint16_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    case 4: ScaleRows(mode, Job<uint32_t>{d, dstPitch, dstFirstRow, s, srcPitch, width, height}, firstRow, endRow); break;
    default: break;
    }
}
