// The image byte-codes on exactly sized buffers: the first bytes pick the
// decoder, the destination size and the window (with its place on a screen
// for the clipped form), the rest is the stream.
#include "fuzz/fuzz_common.h"

#include "gui/codec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    size_t dstSize = in.word() % 65001;
    uint16_t width = in.word() % 330;
    uint16_t height = in.byte();
    int x = static_cast<int16_t>(in.word()) % 400;
    int y = static_cast<int16_t>(in.word()) % 300;
    Bytes src = in.rest();

    std::vector<uint8_t> dst(dstSize, 0x11);
    if (mode & 4) {
        std::vector<uint8_t> screen(64000);
        Codec_DeltaToClippedScreen(screen, src, x, y, width, height, (mode & 1) != 0);
        return 0;
    }
    switch (mode & 3) {
    case 0:
        if (Codec_LzDecompress(dst, src) > dst.size()) __builtin_trap();
        break;
    case 1: Codec_XorDeltaToBuffer(dst, src); break;
    case 2: Codec_XorDeltaToScreen(dst, src, width, height); break;
    default: Codec_DeltaStoreToScreen(dst, src, width, height); break;
    }
    return 0;
}
