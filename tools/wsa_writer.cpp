/*
 * Encodes each change between neighbouring frames, compresses it, and writes header, offset table,
 * palette and data in that order. The deltas are packed first because the header and table need
 * their sizes.
 */
#include "tools/wsa_writer.h"

#include "tools/codec_writer.h"

#include <algorithm>

Bytes Wsa_Write(const WsaFixture &f)
{
    const size_t count = f.frames.size();
    const Bytes zeros(static_cast<size_t>(f.width) * f.height, 0);
    // Delta i turns frame i - 1 into frame i; delta 0 starts from zeros and
    // delta `count` leads from the last frame back round.
    std::vector<Bytes> packed;
    size_t largest = 0, largestPacked = 0;
    auto add = [&](const Bytes &before, const Bytes &after) {
        Bytes delta = Delta_Encode(before, after);
        packed.push_back(Lz_Compress(delta));
        largest = std::max(largest, delta.size());
        largestPacked = std::max(largestPacked, packed.back().size());
    };
    if (f.firstFrame) add(zeros, f.frames[0]);
    for (size_t i = 1; i < count; i++) add(f.frames[i - 1], f.frames[i]);
    if (f.loop) add(f.frames[count - 1], f.loopTarget.empty() ? f.frames[0] : f.loopTarget);

    // The two maxima may come from different deltas.
    uint16_t work = f.workSize != 0 ? f.workSize : static_cast<uint16_t>(7 + largest + largestPacked);
    ByteWriter w;
    w.le16(static_cast<uint16_t>(count)).le16(f.width).le16(f.height).le16(work).le16(f.palette.empty() ? 0 : 1);
    // Offsets do not count the palette: 3 frames give a first offset of 30 with or without one.
    uint32_t at = static_cast<uint32_t>(10 + 4 * (count + 2));
    size_t next = 0;
    w.le32(f.firstFrame ? at : 0);
    if (f.firstFrame) at += static_cast<uint32_t>(packed[next++].size());
    for (size_t i = 1; i <= count; i++) {
        w.le32(at);
        // Entry `count` is where the loop delta starts or, without a loop, where the last delta
        // ends.
        if (i < count || f.loop) at += static_cast<uint32_t>(packed[next++].size());
    }
    w.le32(f.loop ? at : 0);
    w.bytes(f.palette);
    for (const Bytes &p : packed) w.bytes(p);
    return w.out;
}
