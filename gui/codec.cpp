/*
 * Unpacks two byte-code formats into buffers the caller owns: an LZ scheme that builds a whole
 * picture, and a delta scheme that changes a picture already there. Codec_LzDecompress keeps its
 * own output position, and its copies read back bytes it has written. The delta entry points
 * differ only in the DeltaWalk they set up: Delta_Apply reads the codes, and the walk decides
 * which pixel each byte lands on. What was written before a damaged code stays in the buffer.
 */
#include "gui/codec.h"

#include "frame/bytereader.h"
#include "frame/log.h"

#include <algorithm>
#include <cstring>

size_t Codec_LzDecompress(std::span<uint8_t> dst, std::span<const uint8_t> src)
{
    ByteReader in(src);
    size_t out = 0;
    const size_t end = dst.size();

    // A full output ends the loop just as code 0x80 does, so a stream that exactly fills dst needs
    // no end code.
    while (out < end) {
        if (!in.has(1)) {
            Log_Warning("LZ stream ends without an end code\n");
            break;
        }
        uint8_t c = in.u8();
        if (c == 0x80) break;
        size_t remaining = end - out;

        if (c < 0x80 || c >= 0xC0) {
            // Copies: relative (distance back from out) or absolute (position
            // from the start). Both must read bytes already written.
            size_t count, from;
            if (c < 0x80) {
                uint8_t b = in.u8();
                // The code byte holds three bits of length and the four high bits of the distance:
                // 0x25 followed by 0x10 copies 2 + 3 = 5 bytes from 0x510 = 1296 bytes back.
                count = (c >> 4) + 3u;
                size_t distance = ((c & 0x0Fu) << 8) | b;
                if (!in.ok || distance == 0 || distance > out) {
                    Log_Warning("LZ copy from outside the output\n");
                    break;
                }
                from = out - distance;
            } else if (c == 0xFE) {
                size_t n = in.le16();
                uint8_t v = in.u8();
                if (!in.ok) {
                    Log_Warning("LZ stream ends without an end code\n");
                    break;
                }
                n = std::min(n, remaining);
                memset(dst.data() + out, v, n);
                out += n;
                continue;
            } else {
                if (c == 0xFF) count = in.le16();
                else count = (c & 0x3Fu) + 3u;
                from = in.le16();
                // A long copy of no bytes reads nothing, wherever it points.
                if (!in.ok || (count != 0 && from >= out)) {
                    Log_Warning("LZ copy from outside the output\n");
                    break;
                }
            }
            // As from is below out, limiting the count to the space left also keeps the source
            // index inside dst.
            count = std::min(count, remaining);
            // Byte by byte: an overlapping copy repeats the pattern.
            for (size_t i = 0; i < count; i++) dst[out + i] = dst[from + i];
            out += count;
            continue;
        }

        // Codes 0x81 to 0xBF carry 1 to 63 literals. The count is cut before take, so a run longer
        // than the space left needs only the bytes that fit.
        size_t count = std::min<size_t>(c & 0x3Fu, remaining);
        std::span<const uint8_t> literals = in.take(count);
        if (!in.ok) {
            Log_Warning("LZ literals run past the end of the stream\n");
            break;
        }
        // Animations unpack in place, with the packed bytes at the end of
        // the output: a stream that lets the output catch up with its input
        // may overlap here.
        memmove(dst.data() + out, literals.data(), count);
        out += count;
    }
    return out;
}

namespace {

// The walk of a delta over its target: linear (width 0) or a window of a
// 320-byte-stride screen, which moves to the next row after `width` bytes.
// A clipped walk has the whole 320 by 200 screen as dst and the window at
// (originX, originY), anywhere; it changes only the pixels on the screen.
struct DeltaWalk {
    std::span<uint8_t> dst;
    size_t pos = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t column = 0;
    uint32_t row = 0;
    bool store = false;
    bool clipped = false;
    int originX = 0, originY = 0;

    // A clipped walk tests only the row, because pixels off the screen still use up stream bytes.
    bool room() const { return clipped ? row < height : pos < dst.size() && (width == 0 || row < height); }

    void put(uint8_t v)
    {
        size_t at = pos;
        if (clipped) {
            int x = originX + column, y = originY + static_cast<int>(row);
            at = (x >= 0 && x < 320 && y >= 0 && y < 200) ? static_cast<size_t>(y) * 320 + x : dst.size();
        }
        if (at < dst.size()) {
            if (store) dst[at] = v;
            else dst[at] ^= v;
        }
        pos++;
        // With width 16, pos has moved 16 bytes when the column wraps; 304 more bring it 320 on,
        // to the window's left edge one row down.
        if (width != 0 && ++column == width) {
            column = 0;
            pos += 320 - width;
            row++;
        }
    }

    bool skip(size_t k)
    {
        if (width == 0) {
            pos += k;
            return pos <= dst.size();
        }
        pos += k;
        // The old column plus k % width can pass the width once, hence the second wrap below. With
        // width 10, column 7 and k 25, column becomes 12 and row gains 2; the wrap makes that
        // column 2 and one row more. pos grows by 25 + 620 + 310 = 955, three rows less five
        // pixels.
        column = static_cast<uint16_t>(column + k % width);
        row += static_cast<uint32_t>(k / width);
        pos += (k / width) * (320u - width);
        if (column >= width) {
            column = static_cast<uint16_t>(column - width);
            pos += 320u - width;
            row++;
        }
        // Standing just past the last pixel is allowed, so a skip may reach the window's end; a
        // later run then finds no room.
        return row < height || (row == height && column == 0);
    }
};

}  // namespace

static bool Delta_Apply(DeltaWalk &walk, std::span<const uint8_t> src)
{
    ByteReader in(src);
    for (;;) {
        uint8_t c = in.u8();
        if (!in.ok) break;
        size_t count = 0;
        // -1 marks a run of literals, since a fill byte is 0 to 255.
        int fill = -1;
        if (c == 0x00) {
            count = in.u8();
            fill = in.u8();
        } else if (c < 0x80) {
            count = c;
        } else if (c == 0x80) {
            uint16_t w = in.le16();
            if (!in.ok) break;
            if (w == 0) return true;
            if ((w & 0x8000) == 0) {
                if (!walk.skip(w)) break;
                continue;
            }
            // Bit 15 chooses a run over a skip and bit 14 a fill over literals: 0xC005 fills five
            // pixels, 0x8005 takes five literals and 0x0005 skips five.
            count = w & 0x3FFFu;
            if (w & 0x4000) fill = in.u8();
        } else {
            if (!walk.skip(c & 0x7Fu)) break;
            continue;
        }
        if (!in.ok) break;
        std::span<const uint8_t> literals;
        if (fill < 0) {
            literals = in.take(count);
            if (!in.ok) break;
        }
        size_t i = 0;
        for (; i < count && walk.room(); i++) walk.put(fill < 0 ? literals[i] : static_cast<uint8_t>(fill));
        if (i < count) break;
    }
    Log_Warning("Damaged delta stream\n");
    return false;
}

bool Codec_XorDeltaToBuffer(std::span<uint8_t> dst, std::span<const uint8_t> src)
{
    DeltaWalk walk{dst};
    return Delta_Apply(walk, src);
}

bool Codec_XorDeltaToScreen(std::span<uint8_t> dst, std::span<const uint8_t> src, uint16_t width, uint16_t height)
{
    // Width 0 would select the linear walk, and a width above 320 would make the step to the next
    // row negative.
    if (width == 0 || width > 320) return false;
    DeltaWalk walk{dst, 0, width, height};
    return Delta_Apply(walk, src);
}

bool Codec_DeltaStoreToScreen(std::span<uint8_t> dst, std::span<const uint8_t> src, uint16_t width, uint16_t height)
{
    if (width == 0 || width > 320) return false;
    DeltaWalk walk{dst, 0, width, height};
    walk.store = true;
    return Delta_Apply(walk, src);
}

bool Codec_DeltaToClippedScreen(std::span<uint8_t> screen, std::span<const uint8_t> src, int x, int y,
                                uint16_t width, uint16_t height, bool store)
{
    if (width == 0 || width > 320 || screen.size() < 320 * 200) return false;
    DeltaWalk walk{screen.first(320 * 200), 0, width, height};
    walk.store = store;
    walk.clipped = true;
    walk.originX = x;
    walk.originY = y;
    return Delta_Apply(walk, src);
}
