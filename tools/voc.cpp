/*
 * Builds sound data in memory: a byte image around given samples, and samples to put into it.
 */
#include "tools/voc.h"

Bytes Voc_Image(const VocBlock &block)
{
    // The true length counts the two bytes before the samples: 3 samples give 5. An override
    // changes only this field.
    const uint32_t length = block.lengthOverride >= 0 ? static_cast<uint32_t>(block.lengthOverride)
                                                      : static_cast<uint32_t>(block.samples.size() + 2);
    ByteWriter w;
    w.text("Creative Voice File").u8(0x1A).le16(block.firstBlockOffset).le16(0x010A).le16(0x1129);
    w.u8(block.type).u8(length & 0xFF).u8((length >> 8) & 0xFF).u8((length >> 16) & 0xFF);
    w.u8(block.timeConstant).u8(0).bytes(block.samples);
    w.u8(0);   // terminator block
    return w.out;
}

Bytes Voc_SquareWave(size_t n, size_t period, uint8_t amplitude)
{
    Bytes out(n);
    // The period must not be 0; 5 gives two high and three low samples.
    for (size_t i = 0; i < n; i++) out[i] = static_cast<uint8_t>((i % period) < period / 2 ? 128 + amplitude : 128 - amplitude);
    return out;
}
