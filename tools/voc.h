// Writer of voice images (Creative Voice File): the 26-byte header and one
// block, with the block's fields open to hostile values for the tests.
#pragma once

#include "tools/bytes.h"

#include <cstdint>

struct VocBlock {
    uint8_t type = 1;                 // 1 = sound data
    uint8_t timeConstant = 156;       // 1000000 / (256 - 156) = 10000 Hz
    Bytes samples;
    int64_t lengthOverride = -1;      // block length field; -1 = the true one
    uint16_t firstBlockOffset = 26;   // header field at offset 20
};

Bytes Voc_Image(const VocBlock &block);

// n samples of a square wave around 128, `period` samples per cycle.
Bytes Voc_SquareWave(size_t n, size_t period, uint8_t amplitude);
