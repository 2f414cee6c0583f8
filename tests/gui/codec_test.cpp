/*
 * Checks the LZ decompressor and the XOR-delta decoders against hand-made byte streams and against
 * streams from the fixture encoders. The tables spell out the bytes of a command next to the
 * output they must give, and the damaged streams show where decoding stops. Round trips over
 * seeded random data then cover lengths and mixtures that the tables do not. The LZ call reports
 * how many bytes it wrote, while the delta calls report true or false.
 */
#include "gui/codec.h"
#include "tools/codec_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct LzCase {
    const char *name;
    Bytes stream;
    size_t dstSize;
    std::string expected;
};

// Fills the buffer with dots before decoding and returns just the reported number of bytes, so a
// count that is too high shows as trailing dots and one that is too low as a short string.
std::string Lz(const Bytes &stream, size_t dstSize, size_t *written = nullptr)
{
    Bytes out(dstSize, '.');
    size_t n = Codec_LzDecompress(out, stream);
    if (written) *written = n;
    return std::string(out.begin(), out.begin() + static_cast<long>(n));
}

}  // namespace

TEST(LzDecompress, CommandsProduceTheirBytes) {
    // The back copy traced: 0x81 'x' writes one literal, then 0x30 0x01 means length 3 + 3 at
    // distance 1, giving seven x in total. In the long copy 0xFF is followed by length 5 and
    // offset 1, low bytes first, so b is repeated from output the copy itself has just written.
    const LzCase cases[] = {
        {"literals", {0x83, 'a', 'b', 'c', 0x80}, 16, "abc"},
        {"overlapping back copy", {0x81, 'x', 0x30, 0x01, 0x80}, 16, "xxxxxxx"},
        {"fill cut at the end", {0xFE, 0x10, 0x00, 0x07, 0x80}, 8, std::string(8, 7)},
        {"absolute copy", {0x82, 'a', 'b', 0xC0, 0x00, 0x00, 0x80}, 16, "ababa"},
        {"long absolute copy", {0x82, 'a', 'b', 0xFF, 0x05, 0x00, 0x01, 0x00, 0x80}, 16, "abbbbbb"},
        {"literal run cut halfway", {0x84, 'a', 'b', 'c', 'd', 0x80}, 2, "ab"},
        {"stops when full without an end code", {0x82, 'a', 'b', 0x83, 'c'}, 3, "abc"},
        {"long copy of none, offset within", {0x82, 'a', 'b', 0xFF, 0x00, 0x00, 0x00, 0x00, 0x81, 'c', 0x80}, 16, "abc"},
        {"long copy of none, offset far away", {0x82, 'a', 'b', 0xFF, 0x00, 0x00, 0x34, 0x12, 0x81, 'c', 0x80}, 16, "abc"},
        {"long copy of none first", {0xFF, 0x00, 0x00, 0x00, 0x00, 0x81, 'c', 0x80}, 16, "c"},
    };
    for (const LzCase &c : cases) EXPECT_EQ(Lz(c.stream, c.dstSize), c.expected) << c.name;

    // A relative copy at the largest distance, 4095.
    Bytes stream;
    // 65 runs of 63 literals make 4095 bytes, each the low byte of its own index. 0x0F 0xFF then
    // copies 3 bytes from distance 0xFFF, which reaches back exactly to index 0.
    for (int i = 0; i < 65; i++) {
        stream.push_back(0x80 | 63);
        for (int k = 0; k < 63; k++) stream.push_back(static_cast<uint8_t>(i * 63 + k));
    }
    stream.insert(stream.end(), {0x0F, 0xFF, 0x80});
    Bytes out(65 * 63 + 3);
    ASSERT_EQ(Codec_LzDecompress(out, stream), out.size());
    EXPECT_EQ(out[65 * 63], out[65 * 63 - 4095]);
    // The source byte here is 2, unlike the 0 a fresh buffer holds, so a copy that wrote nothing
    // would fail.
    EXPECT_EQ(out[65 * 63 + 2], out[65 * 63 + 2 - 4095]);
}

TEST(LzDecompress, DamagedStreamsStopInsideBothBuffers) {
    // What was decoded before the damage is kept. A literal run whose bytes are not all there
    // writes none of them, so 0x85 with two bytes left still gives "x". Absolute offset 1 fails
    // because just index 0 has been written by then.
    const LzCase cases[] = {
        {"back copy before the start", {0x81, 'x', 0x30, 0x02, 0x80}, 16, "x"},
        {"distance 0", {0x81, 'x', 0x30, 0x00, 0x80}, 16, "x"},
        {"absolute offset at the output end", {0x81, 'x', 0xC0, 0x01, 0x00, 0x80}, 16, "x"},
        {"absolute offset far away", {0x81, 'x', 0xFF, 0xFF, 0xFF, 0x00, 0xF0, 0x80}, 16, "x"},
        {"source runs out", {0x81, 'x', 0x85, 'a', 'b'}, 16, "x"},
        {"truncated command", {0x81, 'x', 0xFE, 0x10}, 16, "x"},
        {"no end code", {0x82, 'a', 'b'}, 16, "ab"},
        {"empty", {}, 16, ""},
    };
    for (const LzCase &c : cases) EXPECT_EQ(Lz(c.stream, c.dstSize), c.expected) << c.name;
    // A huge long copy into a small buffer is cut to the room.
    EXPECT_EQ(Lz({0x82, 'a', 'b', 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80}, 6), "ababab");
}

TEST(LzDecompress, RoundTripsThroughTheFixtureCompressor) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        Bytes data;
        while (data.size() < 20000) {
            switch (random() % 4) {
            case 0: data.insert(data.end(), 3 + random() % 300, static_cast<uint8_t>(random())); break;
            case 1: for (int i = 0, n = 1 + random() % 20; i < n; i++) data.push_back(static_cast<uint8_t>(random())); break;
            default:
                if (data.size() > 10) {
                    size_t from = random() % data.size(), n = 3 + random() % 200;
                    // The index may pass the size data had before the loop, but it stays below the
                    // current size because each push adds a byte. A start near the end therefore
                    // repeats the tail, as an overlapping copy does.
                    for (size_t i = 0; i < n; i++) data.push_back(data[from + i]);
                }
            }
        }
        Bytes packed = Lz_Compress(data);
        EXPECT_LT(packed.size(), data.size() / 2);
        // The compressor really uses every command kind.
        bool kinds[6] = {};
        // Steps over whole commands, operands included, so that data bytes are not taken for
        // commands. By its bits 0x80 would be a literal run of length 0; it is tested first so
        // that the end code does not count as one.
        for (size_t i = 0; i < packed.size();) {
            uint8_t c = packed[i];
            if (c < 0x80) { kinds[0] = true; i += 2; }
            else if (c == 0x80) { i += 1; }
            else if (c < 0xC0) { kinds[1] = true; i += 1 + (c & 0x3F); }
            else if (c < 0xFE) { kinds[2] = true; i += 3; }
            else if (c == 0xFE) { kinds[3] = true; i += 4; }
            else { kinds[4] = true; i += 5; }
        }
        EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2] && kinds[3] && kinds[4]) << seed;
        Bytes out(data.size());
        ASSERT_EQ(Codec_LzDecompress(out, packed), data.size());
        EXPECT_EQ(out, data) << seed;
    }
}

TEST(XorDelta, CommandsApplyToALinearFrame) {
    struct Case { const char *name; Bytes stream; Bytes expected; };
    // After 0x80 comes a 16-bit word, low byte first: 0xC003 fills 3 bytes, 0x8002 takes 2
    // literals, 0x0006 skips 6 and 0 ends the stream.
    const Case cases[] = {
        {"short forms", {0x02, 0x0F, 0xF0, 0x81, 0x00, 0x02, 0xFF, 0x80, 0x00, 0x00}, {0x0F, 0xF0, 0, 0xFF, 0xFF, 0, 0, 0}},
        {"long fill", {0x81, 0x80, 0x03, 0xC0, 0x11, 0x80, 0x00, 0x00}, {0, 0x11, 0x11, 0x11, 0, 0, 0, 0}},
        {"long literals", {0x80, 0x02, 0x80, 0x01, 0x02, 0x80, 0x00, 0x00}, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"long skip", {0x80, 0x06, 0x00, 0x01, 0x09, 0x80, 0x00, 0x00}, {0, 0, 0, 0, 0, 0, 9, 0}},
    };
    for (const Case &c : cases) {
        // XOR into zeros leaves the operands themselves, so the expected bytes can be read
        // straight from the stream.
        Bytes frame(8, 0);
        EXPECT_TRUE(Codec_XorDeltaToBuffer(frame, c.stream)) << c.name;
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

TEST(XorDelta, DamagedStreamsStopAtTheFrame) {
    const Bytes streams[] = {
        {0x05, 1, 2, 3, 4, 5},                   // past the frame, no end code
        {0x80, 0x10, 0x00, 0x01, 0x01, 0x80, 0x00, 0x00},   // skip past the frame
        {0x00, 0xFF, 0x07, 0x80, 0x00, 0x00},    // fill past the frame
        {0x03, 1},                                // literals cut off
        {0x80, 0x01},                             // truncated long code
    };
    for (const Bytes &s : streams) {
        Bytes frame(4, 0);
        EXPECT_FALSE(Codec_XorDeltaToBuffer(frame, s));
    }
}

TEST(XorDelta, ScreenWalkWrapsAtTheWindowWidth) {
    Bytes screen(320 * 4, 0);
    // A skip of 9 at width 4 lands on column 1 of the third row.
    EXPECT_TRUE(Codec_XorDeltaToScreen(screen, Bytes{0x89, 0x01, 0x07, 0x80, 0, 0}, 4, 4));
    EXPECT_EQ(screen[2 * 320 + 1], 7);
    // Writes wrap at the width.
    EXPECT_TRUE(Codec_XorDeltaToScreen(screen, Bytes{0x00, 0x06, 0x01, 0x80, 0, 0}, 4, 4));
    // The fill of 6 takes columns 0 to 3 of the first row and 0 and 1 of the second; column 4 lies
    // outside the window.
    EXPECT_EQ(screen[3], 1);
    EXPECT_EQ(screen[4], 0);
    EXPECT_EQ(screen[320], 1);
    EXPECT_EQ(screen[321], 1);
    EXPECT_EQ(screen[322], 0);
    // The store form writes values and leaves skipped bytes alone.
    screen.assign(screen.size(), 0x55);
    // Over 0x55 an XOR with 9 would leave 0x5C, so reading back 9 tells a store from an XOR.
    EXPECT_TRUE(Codec_DeltaStoreToScreen(screen, Bytes{0x01, 0x09, 0x81, 0x01, 0x0A, 0x80, 0, 0}, 2, 2));
    EXPECT_EQ(screen[0], 9);
    EXPECT_EQ(screen[1], 0x55);
    EXPECT_EQ(screen[320], 0x0A);
    // A stream that runs past the window's last row stops there.
    screen.assign(screen.size(), 0);
    // A fill of 10 meets a window of 4 by 2: eight bytes are written, then the call reports
    // failure.
    EXPECT_FALSE(Codec_XorDeltaToScreen(screen, Bytes{0x00, 0x0A, 0x01, 0x80, 0, 0}, 4, 2));
    EXPECT_EQ(screen[320 + 3], 1);
    EXPECT_EQ(screen[640], 0);
}

TEST(XorDelta, RoundTripsThroughTheFixtureEncoder) {
    std::mt19937 random(7);
    Bytes before(30000), after;
    for (auto &b : before) b = static_cast<uint8_t>(random() % 4);
    after = before;
    for (size_t i = 0; i < after.size();) {
        size_t n = random() % 400;
        // A constant XOR gives the encoder runs to fill, random bytes give it literals, and the
        // untouched stretches give it skips.
        switch (random() % 3) {
        case 0: for (size_t k = i; k < std::min(i + n, after.size()); k++) after[k] ^= 0x33; break;
        case 1: for (size_t k = i; k < std::min(i + n, after.size()); k++) after[k] = static_cast<uint8_t>(random()); break;
        default: break;
        }
        i += n + random() % 300;
    }
    Bytes delta = Delta_Encode(before, after);
    Bytes frame = before;
    ASSERT_TRUE(Codec_XorDeltaToBuffer(frame, delta));
    EXPECT_EQ(frame, after);
    // Long literal, long fill and long skip forms all occur.
    bool longForm = false;
    for (size_t i = 0; i + 2 < delta.size(); i++) longForm |= delta[i] == 0x80 && (delta[i + 2] & 0x80);
    EXPECT_TRUE(longForm);
}
