/*
 * Runs the shared row templates on 256-bit vectors when this file is compiled with AVX2, and
 * otherwise provides empty bodies so that callers still link. The Scale_Avx2Rows overloads fix the
 * pixel type, and Rows turns the shape number into template arguments. Callers must first check
 * both Scale_Avx2Built and the processor, as BestPath does.
 */
#include "scale/scale2x_avx2.h"

#if defined(__AVX2__)
#include "scale/scale2x_rows.h"
#include "scale/simd.h"

#include <immintrin.h>

namespace {

// Offers the same operations as Sse2Isa, because VectorRows is instantiated with either; a change
// to one interface needs the other to match.
struct Avx2Isa {
    using R = __m256i;
    static constexpr uint32_t bytes = 32;
    static R Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
    static void Store(void *p, R v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    template <class T>
    static R Eq(R a, R b)
    {
        if constexpr (sizeof(T) == 1) return _mm256_cmpeq_epi8(a, b);
        if constexpr (sizeof(T) == 2) return _mm256_cmpeq_epi16(a, b);
        if constexpr (sizeof(T) == 4) return _mm256_cmpeq_epi32(a, b);
    }
    // The unpacks interleave within each 128-bit half; the two halves are
    // put in order afterwards.
    template <class T>
    static void Put2(T *out, R p, R q)
    {
        R lo, hi;
        if constexpr (sizeof(T) == 1) lo = _mm256_unpacklo_epi8(p, q), hi = _mm256_unpackhi_epi8(p, q);
        if constexpr (sizeof(T) == 2) lo = _mm256_unpacklo_epi16(p, q), hi = _mm256_unpackhi_epi16(p, q);
        if constexpr (sizeof(T) == 4) lo = _mm256_unpacklo_epi32(p, q), hi = _mm256_unpackhi_epi32(p, q);
        // With 32-bit pixels lo holds p0 q0 p1 q1 | p4 q4 p5 q5 and hi holds p2 q2 p3 q3 | p6 q6
        // p7 q7. 0x20 joins the low halves into p0 to q3, and 0x31 the high halves into p4 to q7.
        Store(out, _mm256_permute2x128_si256(lo, hi, 0x20));
        Store(out + 32 / sizeof(T), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    static void Put3(uint32_t *out, R p, R q, R r)
    {
        Simd_Put3(out, _mm256_castsi256_si128(p), _mm256_castsi256_si128(q), _mm256_castsi256_si128(r));
        // The low halves gave 4 pixels from each of three registers, so the high halves start at
        // pixel 12.
        Simd_Put3(out + 12, _mm256_extracti128_si256(p, 1), _mm256_extracti128_si256(q, 1), _mm256_extracti128_si256(r, 1));
    }
};

template <class T>
void Rows(int shape, T *const *d, const T *a, const T *e, const T *g, uint32_t width)
{
    // Tens digit is the block's width, units digit its rows. Another number writes nothing.
    switch (shape) {
    case 22: VectorRows<Avx2Isa, 2, 2>(d, a, e, g, width); break;
    case 23: VectorRows<Avx2Isa, 2, 3>(d, a, e, g, width); break;
    case 24: VectorRows<Avx2Isa, 2, 4>(d, a, e, g, width); break;
    case 33: VectorRows<Avx2Isa, 3, 3>(d, a, e, g, width); break;
    default: break;
    }
}

}  // namespace

bool Scale_Avx2Built()
{
    return true;
}
#else
namespace {

template <class T>
void Rows(int, T *const *, const T *, const T *, const T *, uint32_t)
{
}

}  // namespace

bool Scale_Avx2Built()
{
    // Makes BestPath settle for a lower path, so Worker does not reach the empty Rows above.
    return false;
}
#endif

void Scale_Avx2Rows(int shape, uint8_t *const *d, const uint8_t *a, const uint8_t *e, const uint8_t *g, uint32_t width)
{
    Rows(shape, d, a, e, g, width);
}

void Scale_Avx2Rows(int shape, uint16_t *const *d, const uint16_t *a, const uint16_t *e, const uint16_t *g,
                    uint32_t width)
{
    Rows(shape, d, a, e, g, width);
}

void Scale_Avx2Rows(int shape, uint32_t *const *d, const uint32_t *a, const uint32_t *e, const uint32_t *g,
                    uint32_t width)
{
    Rows(shape, d, a, e, g, width);
}
