#include "scale/scale2x.h"

#include <cstdlib>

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
