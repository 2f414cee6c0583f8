// The Scale2x family: Scale2x, Scale3x, the 2x3 and 2x4 variants and Scale4x
// (Scale2x twice) over a band of source rows, for 8-, 16- and 32-bit pixels
// compared only for equality. The display's "scale2x" filter calls
// Scale_ScaleRows with mode = factor on its 32-bit copy of the frame.
// Nothing checks the limits: pixelSize 1, 2 or 4; width >= 2; height >= 2
// (>= 4 for modes 4 and 404); firstRow < height; pitches multiples of the
// pixel size.
#pragma once

#include <cstdint>

// Magnifies source rows [firstRow, endRow) of the image at src into dst.
// dst addresses destination row dstFirstRow (not necessarily row 0), so a
// caller holding only a locked band of the output passes the band's first row
// and no pointer ever leaves its buffer; every row the call writes (see
// Scale_WrittenRows) must lie in that buffer. Modes: 2/202 Scale2x, 3/303
// Scale3x, 4/404 Scale4x (band honoured), 203 and 204 the 2-wide variants
// with three and four rows per source row (whole image, band ignored). An
// unknown mode or pixel size, or a failed scratch allocation at factor 4,
// writes nothing.
void Scale_ScaleRows(uint32_t mode, void *dst, uint32_t dstPitch, uint32_t dstFirstRow, const void *src,
                     uint32_t srcPitch, uint32_t pixelSize, uint32_t width, uint32_t height, uint32_t firstRow,
                     uint32_t endRow);

// The destination rows [*first, *end) that Scale_ScaleRows writes for that
// band: the band's own rows, plus row 0's output when the band starts at row
// 0 (factors 2, 3), rows 0 and 1 when it starts at row 0 or 1 and the last
// row when it reaches row height - 2 (factor 4). Returns 0 for an unknown
// mode or when nothing is written (then *first == *end == 0).
int Scale_WrittenRows(uint32_t mode, uint32_t height, uint32_t firstRow, uint32_t endRow, uint32_t *first,
                      uint32_t *end);

// The implementations of the filters (these row workers and the hq
// filters): the plain one every machine has, and on x86-64 one on 128-bit
// vectors (SSE2, which every such machine has; at 8 and 16 bits Scale3x
// stays plain), and for these row workers one on 256-bit vectors where the
// processor has AVX2 (the hq filters take the 128-bit one then). All give
// the same pixels. The best the machine has is in
// use until Scale_SetPath chooses another; a path the machine lacks gives
// the best it has. Scale_SetPath returns the path in use.
enum ScalePath : int32_t { SCALE_PATH_PLAIN = 0, SCALE_PATH_SSE2 = 1, SCALE_PATH_AVX2 = 2 };
int32_t Scale_SetPath(int32_t path);
int32_t Scale_Path();
int32_t Scale_BestPath();

// Row workers: one pointer per output row of the block (top first), the
// source rows above, own and below (clamped by the caller), the width.
void Scale_Row2x2Px8(uint8_t *d0, uint8_t *d1, const uint8_t *above, const uint8_t *own, const uint8_t *below,
                     uint32_t width);
void Scale_Row2x2Px16(uint16_t *d0, uint16_t *d1, const uint16_t *above, const uint16_t *own,
                      const uint16_t *below, uint32_t width);
void Scale_Row2x2Px32(uint32_t *d0, uint32_t *d1, const uint32_t *above, const uint32_t *own,
                      const uint32_t *below, uint32_t width);
void Scale_Row2x3Px8(uint8_t *d0, uint8_t *d1, uint8_t *d2, const uint8_t *above, const uint8_t *own,
                     const uint8_t *below, uint32_t width);
void Scale_Row2x3Px16(uint16_t *d0, uint16_t *d1, uint16_t *d2, const uint16_t *above, const uint16_t *own,
                      const uint16_t *below, uint32_t width);
void Scale_Row2x3Px32(uint32_t *d0, uint32_t *d1, uint32_t *d2, const uint32_t *above, const uint32_t *own,
                      const uint32_t *below, uint32_t width);
void Scale_Row2x4Px8(uint8_t *d0, uint8_t *d1, uint8_t *d2, uint8_t *d3, const uint8_t *above,
                     const uint8_t *own, const uint8_t *below, uint32_t width);
void Scale_Row2x4Px16(uint16_t *d0, uint16_t *d1, uint16_t *d2, uint16_t *d3, const uint16_t *above,
                      const uint16_t *own, const uint16_t *below, uint32_t width);
void Scale_Row2x4Px32(uint32_t *d0, uint32_t *d1, uint32_t *d2, uint32_t *d3, const uint32_t *above,
                      const uint32_t *own, const uint32_t *below, uint32_t width);
void Scale_Row3x3Px8(uint8_t *d0, uint8_t *d1, uint8_t *d2, const uint8_t *above, const uint8_t *own,
                     const uint8_t *below, uint32_t width);
void Scale_Row3x3Px16(uint16_t *d0, uint16_t *d1, uint16_t *d2, const uint16_t *above, const uint16_t *own,
                      const uint16_t *below, uint32_t width);
void Scale_Row3x3Px32(uint32_t *d0, uint32_t *d1, uint32_t *d2, const uint32_t *above, const uint32_t *own,
                      const uint32_t *below, uint32_t width);
