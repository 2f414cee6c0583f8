// The Scale2x family's vector row workers on 256-bit registers (AVX2),
// built apart with the instructions enabled and used only on a machine that
// has them (Scale_SetPath). `shape` is the block's width times 10 plus its
// rows: 22, 23, 24 or 33. Without AVX2 in the build, Scale_Avx2Built is false
// and the workers do nothing.
#pragma once

#include <cstdint>

bool Scale_Avx2Built();
void Scale_Avx2Rows(int shape, uint8_t *const *d, const uint8_t *a, const uint8_t *e, const uint8_t *g, uint32_t width);
void Scale_Avx2Rows(int shape, uint16_t *const *d, const uint16_t *a, const uint16_t *e, const uint16_t *g,
                    uint32_t width);
void Scale_Avx2Rows(int shape, uint32_t *const *d, const uint32_t *a, const uint32_t *e, const uint32_t *g,
                    uint32_t width);
