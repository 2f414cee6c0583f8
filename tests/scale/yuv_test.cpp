#include "scale/yuv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct YuvTable : testing::Test {
    void SetUp() override { ASSERT_EQ(Scale_BuildYuvTable(), 1); }
    void TearDown() override { Scale_FreeYuvTable(); }
};

// 6-bit channels widened like the display palette.
uint32_t Colour6(uint32_t r6, uint32_t g6, uint32_t b6)
{
    return 0xFF000000u | ((r6 * 65) >> 4) << 16 | ((g6 * 65) >> 4) << 8 | ((b6 * 65) >> 4);
}

TEST_F(YuvTable, EntriesCarryTheExtendedPrecisionRounding) {
    struct Case {
        uint32_t r6, g6, b6, yuv;
    };
    const Case cases[] = {
        {0, 0, 0, 0x008080},    {63, 63, 63, 0xFE8080}, {63, 0, 0, 0x4C55FF},   {0, 63, 0, 0x952C16},
        {0, 0, 63, 0x1DFF6C},   {0, 1, 1, 0x02807F},    {16, 16, 16, 0x408080}, {32, 32, 32, 0x818080},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Scale_LookupYuv(Colour6(c.r6, c.g6, c.b6)), c.yuv) << c.r6 << "/" << c.g6 << "/" << c.b6;
}

// Every entry is the extended-precision value truncated toward zero, as a
// plain conversion gives it (the table is built with a faster truncation).
TEST_F(YuvTable, EveryEntryIsTheTruncatedExtendedPrecisionValue) {
    int wrong = 0;
    for (uint32_t i = 0; i < 0x40000; i++) {
        long double R = ((i >> 12) * 65) >> 4, G = (((i >> 6) & 63) * 65) >> 4, B = ((i & 63) * 65) >> 4;
        int32_t y = (int32_t)(((long double)0.299 * R + (long double)0.587 * G) + (long double)0.114 * B);
        int32_t u = (int32_t)(((long double)-0.169 * R - (long double)0.331 * G) + (long double)0.5 * B);
        int32_t v = (int32_t)(((long double)0.5 * R - (long double)0.419 * G) - (long double)0.081 * B);
        uint32_t expected = (uint32_t)((y << 16) + ((u + 128) << 8) + (v + 128));
        if (Scale_LookupYuv(Colour6(i >> 12, (i >> 6) & 63, i & 63)) != expected && wrong++ < 5) ADD_FAILURE() << std::hex << i;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(YuvTable, OnlyTheTopSixBitsOfEachChannelCountAndAlphaNone) {
    EXPECT_EQ(Scale_LookupYuv(0xFF413F3F), Scale_LookupYuv(Colour6(16, 15, 15)));
    EXPECT_EQ(Scale_LookupYuv(0xFF413F3F), Scale_LookupYuv(0x00403C3C));
    EXPECT_NE(Scale_LookupYuv(0xFF413F3F), Scale_LookupYuv(0xFF443F3F));
}

TEST_F(YuvTable, BuildingTwiceKeepsTheTableAndFreeingTwiceIsHarmless) {
    uint32_t white = Scale_LookupYuv(0xFFFFFFFF);
    EXPECT_EQ(Scale_BuildYuvTable(), 1);
    EXPECT_EQ(Scale_LookupYuv(0xFFFFFFFF), white);
    Scale_FreeYuvTable();
    Scale_FreeYuvTable();
    EXPECT_EQ(Scale_BuildYuvTable(), 1);
    EXPECT_EQ(Scale_LookupYuv(0xFFFFFFFF), white);
}

TEST(YuvDiffer, ThresholdsAreStrictInEachField) {
    const uint32_t base = 0x408080;
    struct Case {
        int dy, du, dv;
        bool differ;
    };
    const Case cases[] = {
        {48, 0, 0, false}, {49, 0, 0, true}, {-48, 0, 0, false}, {-49, 0, 0, true},
        {0, 7, 0, false},  {0, 8, 0, true},  {0, -7, 0, false},  {0, -8, 0, true},
        {0, 0, 6, false},  {0, 0, 7, true},  {0, 0, -6, false},  {0, 0, -7, true},
        {48, 7, 6, false}, {0, 0, 0, false},
    };
    for (const Case &c : cases) {
        uint32_t other = (uint32_t)((0x40 + c.dy) << 16 | (0x80 + c.du) << 8 | (0x80 + c.dv));
        EXPECT_EQ(Scale_YuvDiffer(base, other), c.differ) << c.dy << " " << c.du << " " << c.dv;
        EXPECT_EQ(Scale_YuvDiffer(other, base), c.differ);
    }
}

// The patterns of a run of pixels, found per channel byte four at a time,
// give the pattern bits of the difference test, at its thresholds, at the
// ends of the channels' ranges, and whichever neighbour the other colour is.
TEST(YuvDiffer, RunPatternsAreTheDifferenceTestOfEachNeighbour) {
    const uint32_t pairs[][2] = {
        {0x408080, 0x708080}, {0x408080, 0x718080}, {0x408080, 0x408780}, {0x408080, 0x408880},
        {0x408080, 0x407A80}, {0x408080, 0x407986}, {0x408080, 0x408086}, {0x408080, 0x408087},
        {0x408080, 0x408079}, {0x000000, 0xFFFFFF}, {0xFF0000, 0x00FFFF}, {0x300706, 0x000000},
        {0x310000, 0x000000}, {0xFE8080, 0xFE8080},
    };
    for (auto [centre, other] : pairs) {
        for (int cell = 0; cell < 3 * (HQ_RUN + 2); cell++) {
            uint32_t rows[3][HQ_RUN + 2];
            for (auto &row : rows)
                for (uint32_t &v : row) v = centre;
            rows[cell / (HQ_RUN + 2)][cell % (HQ_RUN + 2)] = other;
            uint8_t pattern[HQ_RUN];
            uint32_t others = Scale_HqRunPatterns(rows[0], rows[1], rows[2], pattern);
            for (int i = 0; i < HQ_RUN; i++) {
                const uint32_t n[8] = {rows[0][i], rows[0][i + 1], rows[0][i + 2], rows[1][i],
                                       rows[1][i + 2], rows[2][i], rows[2][i + 1], rows[2][i + 2]};
                int expected = 0;
                for (int k = 0; k < 8; k++) expected |= Scale_YuvDiffer(rows[1][i + 1], n[k]) << k;
                EXPECT_EQ(pattern[i], expected) << std::hex << centre << " " << other << " cell " << cell << " pixel " << i;
                EXPECT_EQ((others >> i & 1) != 0, expected != 0);
            }
        }
    }
}

// The pattern of every pixel of an image, through the sliding window.
std::vector<uint8_t> Patterns(const std::vector<uint8_t> &src, int w, int h, const uint32_t *palette)
{
    HqColours colours;
    Scale_HqPrepareColours(palette, &colours);
    std::vector<uint8_t> out(w * h, 0xAA);
    Scale_HqWalk(src.data(), w, w, h, colours, [&](const HqWindow &, uint8_t p, int x, int y) { out[y * w + x] = p; });
    return out;
}

struct Palette {
    uint32_t c[256] = {};
};

Palette TestPalette()
{
    Palette p;
    p.c[0] = 0xFF000000;  // black
    p.c[1] = 0xFFFFFFFF;  // white
    p.c[2] = 0x00000000;  // black without alpha
    p.c[3] = 0xFFFFFFFF;  // a second index for white
    p.c[4] = 0xFF040404;  // near black, same YUV bucket region
    return p;
}

TEST_F(YuvTable, PatternBitsFollowTheNeighboursThatDiffer) {
    Palette pal = TestPalette();
    // A black centre; each neighbour in turn white sets its own bit.
    const int kPos[8] = {0, 1, 2, 3, 5, 6, 7, 8};
    for (int bit = 0; bit < 8; bit++) {
        std::vector<uint8_t> img(9, 0);
        img[kPos[bit]] = 1;
        EXPECT_EQ(Patterns(img, 3, 3, pal.c)[4], 1 << bit) << bit;
    }
    // Only alpha differs: unequal colours, same YUV value, no bit.
    EXPECT_EQ(Patterns({2, 2, 2, 2, 0, 2, 2, 2, 2}, 3, 3, pal.c)[4], 0);
    // Two indices of one colour are the same colour.
    EXPECT_EQ(Patterns({3, 3, 3, 3, 1, 3, 3, 3, 3}, 3, 3, pal.c)[4], 0);
    // Close colours do not differ.
    EXPECT_EQ(Patterns({4, 4, 4, 4, 0, 4, 4, 4, 4}, 3, 3, pal.c)[4], 0);
    EXPECT_EQ(Patterns({1, 1, 1, 1, 0, 1, 1, 1, 1}, 3, 3, pal.c)[4], 255);
    EXPECT_EQ(Patterns({1}, 1, 1, pal.c)[0], 0);
}

TEST_F(YuvTable, BordersRepeatTheEdgeRowsAndColumns) {
    Palette pal = TestPalette();
    // A 4x3 checkerboard: every neighbour that exists differs or equals by
    // parity, so the clamped ones show as copies of the centre's row/column.
    std::vector<uint8_t> img = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
    std::vector<uint8_t> p = Patterns(img, 4, 3, pal.c);
    // Top-left corner: the row above is its own row and the column to the
    // left its own column, so w1 w2 w4 are the centre, w3 copies w6 and w7
    // copies w8 (both white), w9 is black again.
    EXPECT_EQ(p[0], (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6));
    for (int x = 0; x < 4; x++) EXPECT_EQ(p[x] & (1 << 1), 0) << "first row bit 1";
    for (int x = 0; x < 4; x++) EXPECT_EQ(p[8 + x] & (1 << 6), 0) << "last row bit 6";
    for (int y = 0; y < 3; y++) EXPECT_EQ(p[y * 4] & (1 << 3), 0) << "first column bit 3";
    for (int y = 0; y < 3; y++) EXPECT_EQ(p[y * 4 + 3] & (1 << 4), 0) << "last column bit 4";
    // An inner pixel of a checkerboard: the four edge neighbours differ.
    EXPECT_EQ(p[5], (1 << 1) | (1 << 3) | (1 << 4) | (1 << 6));
}

TEST_F(YuvTable, SlidingWindowEqualsGatheringAfresh) {
    Palette pal = TestPalette();
    pal.c[5] = 0xFF808080;
    pal.c[6] = 0xFF0000FF;
    const int w = 7, h = 5;
    std::vector<uint8_t> img(w * h);
    uint32_t seed = 12345;
    for (auto &v : img) v = (seed = seed * 1103515245 + 12345) >> 16 & 7;
    HqColours colours;
    Scale_HqPrepareColours(pal.c, &colours);
    int visited = 0;
    Scale_HqWalk(img.data(), w, w, h, colours, [&](const HqWindow &win, uint8_t pattern, int x, int y) {
        // Gathered afresh, and the pattern formed as described: equal
        // colours skip the test, others compare their YUV values.
        uint8_t expected = 0;
        const int kBit[10] = {0, 0, 1, 2, 3, -1, 4, 5, 6, 7};
        for (int k = 1; k <= 9; k++) {
            int cx = std::clamp(x + (k - 1) % 3 - 1, 0, w - 1), cy = std::clamp(y + (k - 1) / 3 - 1, 0, h - 1);
            uint8_t index = img[cy * w + cx];
            EXPECT_EQ(win.Index(k), index) << x << "," << y << " w" << k;
            EXPECT_EQ(win.W(k), pal.c[index]) << x << "," << y << " w" << k;
            uint8_t centre = img[y * w + x];
            if (k != 5 && pal.c[index] != pal.c[centre] &&
                Scale_YuvDiffer(Scale_LookupYuv(pal.c[centre]), Scale_LookupYuv(pal.c[index])))
                expected |= (uint8_t)(1 << kBit[k]);
        }
        EXPECT_EQ(pattern, expected) << x << "," << y;
        visited++;
    });
    EXPECT_EQ(visited, w * h);
}

}  // namespace
