// Animation files for tests: frames in, a file of LZ-packed XOR deltas out.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <vector>

struct WsaFixture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<Bytes> frames;   // width * height palette indices each
    bool firstFrame = true;      // false: entry 0 is 0 and frame 0 is left out
    bool loop = true;            // a loop delta from the last frame to the first
    Bytes loopTarget;            // where the loop delta leads; empty: frame 0
    Bytes palette;               // 768 bytes, or empty for none
    uint16_t workSize = 0;       // the header's W; 0: 7 + largest unpacked + largest packed
};

Bytes Wsa_Write(const WsaFixture &fixture);
// The file position of offset entry `index` (to damage tables in tests).
constexpr size_t Wsa_OffsetEntryAt(size_t index) { return 10 + 4 * index; }
