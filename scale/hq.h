// The hq2x, hq3x and hq4x filters: an 8-bit palettised image magnified 2, 3
// or 4 times into 32-bit ARGB pixels, each output pixel a fixed mix of the
// source pixel and its neighbours chosen by which neighbours differ visibly
// (scale/yuv.h). The display's "hqx" filter calls them on the whole frame.
// They require the YUV table (Scale_BuildYuvTable) and check no arguments:
// dst must hold factor x height rows of factor x width pixels, rows dstPitch
// bytes apart (a multiple of 4). A width or height of 0 or less writes
// nothing.
#pragma once

#include <cstdint>

void Scale_Hq2x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette);
void Scale_Hq3x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette);
void Scale_Hq4x(const uint8_t *src, int32_t srcPitch, void *dst, int32_t dstPitch, int32_t width, int32_t height,
                const uint32_t *palette);

// The weighted mix of up to three colours whose weights total 1 << shift
// (at most 16), per channel with alpha, the remainder dropped. Red and blue
// share one field, alpha and green the other (taken 8 bits down); with such
// weights no channel carries into the next, so each channel is exactly its
// weighted sum divided with the remainder dropped.
[[gnu::always_inline]] constexpr uint32_t Scale_HqMix(uint32_t c1, uint32_t k1, uint32_t c2, uint32_t k2, uint32_t c3, uint32_t k3,
                                              uint32_t shift)
{
    uint32_t rb = ((c1 & 0xFF00FF) * k1 + (c2 & 0xFF00FF) * k2 + (c3 & 0xFF00FF) * k3) >> shift;
    uint32_t ag = (((c1 >> 8) & 0xFF00FF) * k1 + ((c2 >> 8) & 0xFF00FF) * k2 + ((c3 >> 8) & 0xFF00FF) * k3) >> shift;
    return (rb & 0xFF00FF) | (ag & 0xFF00FF) << 8;
}

// The mixes each filter is described with, all on Scale_HqMix.
constexpr uint32_t Scale_Hq2xBlend3(uint32_t c1, uint32_t w1, uint32_t c2, uint32_t w2, uint32_t c3, uint32_t w3,
                                    uint32_t shift)
{
    return Scale_HqMix(c1, w1, c2, w2, c3, w3, shift);
}
constexpr uint32_t Scale_Hq2xBlend31(uint32_t c1, uint32_t c2)
{
    return c1 == c2 ? c1 : Scale_HqMix(c1, 3, c2, 1, 0, 0, 2);
}
constexpr uint32_t Scale_Hq3xBlend3(uint32_t c1, uint32_t c2, uint32_t w2, uint32_t c3, uint32_t w3, uint32_t shift)
{
    return Scale_HqMix(c1, 2, c2, w2, c3, w3, shift);
}
constexpr uint32_t Scale_Hq3xBlend2(uint32_t c1, uint32_t w1, uint32_t c2, uint32_t shift)
{
    return c1 == c2 ? c1 : Scale_HqMix(c1, w1, c2, 1, 0, 0, shift);
}
constexpr uint32_t Scale_Hq4xBlend2(uint32_t c1, uint32_t w1, uint32_t c2, uint32_t w2, uint32_t shift)
{
    return c1 == c2 ? c1 : Scale_HqMix(c1, w1, c2, w2, 0, 0, shift);
}
constexpr uint32_t Scale_Hq4xBlend3(uint32_t c1, uint32_t w1, uint32_t c2, uint32_t w2, uint32_t c3, uint32_t shift)
{
    return Scale_HqMix(c1, w1, c2, w2, c3, 1, shift);
}
