// 128-bit vector helpers shared by the filters' vector paths (x86-64, where
// SSE2 is always there). Included only where __SSE2__ is defined; file-local,
// since the AVX2 file builds its own copies for its own target.
#pragma once

#include <emmintrin.h>

#include <cstdint>

static inline __m128i Simd_Load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
static inline void Simd_Store(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

// Three 32-bit outputs per lane, in lane order: p0 q0 r0 p1 q1 r1 ...
static inline void Simd_Put3(uint32_t *out, __m128i p, __m128i q, __m128i r)
{
    __m128 pq0 = _mm_castsi128_ps(_mm_unpacklo_epi32(p, q)), pq1 = _mm_castsi128_ps(_mm_unpackhi_epi32(p, q));
    __m128 rp0 = _mm_castsi128_ps(_mm_unpacklo_epi32(r, p)), rp1 = _mm_castsi128_ps(_mm_unpackhi_epi32(r, p));
    __m128 qr0 = _mm_castsi128_ps(_mm_unpacklo_epi32(q, r)), qr1 = _mm_castsi128_ps(_mm_unpackhi_epi32(q, r));
    Simd_Store(out, _mm_castps_si128(_mm_shuffle_ps(pq0, rp0, _MM_SHUFFLE(3, 0, 1, 0))));
    Simd_Store(out + 4, _mm_castps_si128(_mm_shuffle_ps(qr0, pq1, _MM_SHUFFLE(1, 0, 3, 2))));
    Simd_Store(out + 8, _mm_castps_si128(_mm_shuffle_ps(rp1, qr1, _MM_SHUFFLE(3, 2, 3, 0))));
}
