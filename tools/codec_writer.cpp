/*
 * Two independent encoders that walk their input once from front to back. Lz_Compress weighs a run
 * of equal bytes against the longest earlier match at each position and lets bytes that suit
 * neither pile up as literals, which are flushed before the next code. Delta_Encode XORs the two
 * images and cuts the result into skips, fills and literals. Each finishes with its own end code.
 */
#include "tools/codec_writer.h"

#include <algorithm>
#include <array>
#include <vector>

static void Lz_FlushLiterals(ByteWriter &w, const Bytes &data, size_t &start, size_t end)
{
    // A block holds at most 63 bytes, so 100 literals become 0xBF with 63 and 0xA5 with 37. An
    // empty stretch writes nothing, which matters because 0x80 with a count of 0 is the end code.
    while (start < end) {
        size_t n = std::min<size_t>(end - start, 63);
        w.u8(static_cast<uint8_t>(0x80 | n));
        w.out.insert(w.out.end(), data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(start + n));
        start += n;
    }
}

Bytes Lz_Compress(const Bytes &data)
{
    ByteWriter w;
    // Last positions of each 3-byte prefix, a short chain per key.
    constexpr int CHAIN = 8;
    std::vector<std::array<int32_t, CHAIN>> heads(1 << 16);
    for (auto &h : heads) h.fill(-1);
    // Different triples can share a key, so a candidate is only a hint and is compared from its
    // first byte. The key reads p + 2, which callers must check.
    auto key = [&](size_t p) { return ((data[p] << 8) ^ (data[p + 1] << 4) ^ data[p + 2]) & 0xFFFF; };
    auto remember = [&](size_t p) {
        if (p + 2 >= data.size()) return;
        auto &h = heads[key(p)];
        // Newest first; the oldest of the eight positions drops out.
        std::move_backward(h.begin(), h.end() - 1, h.end());
        h[0] = static_cast<int32_t>(p);
    };

    size_t pos = 0, literalStart = 0;
    while (pos < data.size()) {
        size_t run = 1;
        while (pos + run < data.size() && data[pos + run] == data[pos] && run < 0xFFFF) run++;

        size_t bestLength = 0, bestFrom = 0;
        if (pos + 2 < data.size()) {
            for (int32_t candidate : heads[key(pos)]) {
                if (candidate < 0) break;
                // A match may run on past pos into the bytes it produces itself, which needs a
                // reader that copies forward byte by byte. "ABABABAB" becomes two literals and a
                // copy of 6 from distance 2: 82 'A' 'B' 30 02 80.
                size_t from = static_cast<size_t>(candidate), length = 0;
                while (pos + length < data.size() && length < 0xFFFF && data[from + length] == data[pos + length]) length++;
                // Strictly longer, so among equal matches the nearest one stays and the short
                // relative form is more likely to fit.
                if (length > bestLength) { bestLength = length; bestFrom = from; }
            }
        }

        size_t taken = 0;
        if (run >= 5 && run >= bestLength) {
            Lz_FlushLiterals(w, data, literalStart, pos);
            w.u8(0xFE).le16(static_cast<uint16_t>(run)).u8(data[pos]);
            taken = run;
        } else if (bestLength >= 3) {
            Lz_FlushLiterals(w, data, literalStart, pos);
            size_t distance = pos - bestFrom;
            // The two-byte form has three bits for length - 3 and twelve for the distance, leaving
            // the top bit clear. The next form ends at length 64, code 0xFD, just below the 0xFE
            // of fills and the 0xFF of long copies.
            if (distance <= 4095 && bestLength <= 10) {
                w.u8(static_cast<uint8_t>(((bestLength - 3) << 4) | (distance >> 8))).u8(static_cast<uint8_t>(distance));
            } else if (bestLength <= 64) {
                w.u8(static_cast<uint8_t>(0xC0 | (bestLength - 3))).le16(static_cast<uint16_t>(bestFrom));
            } else {
                w.u8(0xFF).le16(static_cast<uint16_t>(bestLength)).le16(static_cast<uint16_t>(bestFrom));
            }
            taken = bestLength;
        } else {
            taken = 1;
        }
        // Positions inside a fill or copy are entered too, so later matches can start there.
        for (size_t i = 0; i < taken; i++) remember(pos + i);
        pos += taken;
        // Fills and copies cover at least three bytes; a single byte leaves literalStart alone and
        // so joins the pending literals.
        if (taken > 1) literalStart = pos;
    }
    Lz_FlushLiterals(w, data, literalStart, pos);
    w.u8(0x80);
    return w.out;
}

Bytes Delta_Encode(const Bytes &before, const Bytes &after)
{
    ByteWriter w;
    size_t size = std::min(before.size(), after.size());
    auto x = [&](size_t p) { return static_cast<uint8_t>(before[p] ^ after[p]); };
    size_t pos = 0;
    while (pos < size) {
        size_t run = 1;
        while (pos + run < size && x(pos + run) == x(pos)) run++;
        if (x(pos) == 0) {
            // A trailing skip is not needed before the end code.
            if (pos + run == size) break;
            // Longer runs are finished by the next turns of the loop: 40000 unchanged bytes become
            // skips of 32767 and 7233. A long skip keeps the word's top bit clear, and as n is at
            // least 1 it cannot be mistaken for the end code's 0.
            size_t n = std::min<size_t>(run, 0x7FFF);
            if (n <= 127) w.u8(static_cast<uint8_t>(0x80 | n));
            else w.u8(0x80).le16(static_cast<uint16_t>(n));
            pos += n;
        } else if (run >= 3) {
            // The long form marks a fill with the top two bits, leaving 14 for the count: 300 is
            // stored as 0xC12C.
            size_t n = std::min<size_t>(run, 0x3FFF);
            if (n <= 255) w.u8(0).u8(static_cast<uint8_t>(n)).u8(x(pos));
            else w.u8(0x80).le16(static_cast<uint16_t>(0xC000 | n)).u8(x(pos));
            pos += n;
        } else {
            // Literals until the next run of three equal values.
            size_t end = pos;
            // The run at pos is shorter than three here, so the first test cannot stop the loop
            // and n is at least 1. That matters because a leading 0 byte announces a fill.
            while (end < size && end - pos < 0x3FFF) {
                if (end + 2 < size && x(end) == x(end + 1) && x(end) == x(end + 2)) break;
                end++;
            }
            size_t n = end - pos;
            if (n <= 127) w.u8(static_cast<uint8_t>(n));
            else w.u8(0x80).le16(static_cast<uint16_t>(0x8000 | n));
            for (size_t i = pos; i < end; i++) w.u8(x(i));
            pos = end;
        }
    }
    w.u8(0x80).le16(0);
    return w.out;
}
