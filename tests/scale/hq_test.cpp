/*
 * Checks the 2x, 3x and 4x magnifying filters pixel by pixel. Magnify runs a filter on a small
 * palette picture, and the result is compared with Reference, a slow version that reads the same
 * rule tables, or with pixels worked out by hand. Other tests compare two runs of the filters with
 * each other: plain against vector path, one pitch against another, a turned source against a
 * turned result. The fixture builds the YUV table that the colour comparisons need and afterwards
 * frees it and puts the best path back. Random pictures come from fixed seeds, so a failure
 * repeats.
 */
#include "scale/hq.h"
#include "scale/hqtable.h"
#include "scale/scale2x.h"
#include "scale/yuv.h"

#include <gtest/gtest.h>

#include <cstring>

#include <random>
#include <vector>

namespace {

using Filter = void (*)(const uint8_t *, int32_t, void *, int32_t, int32_t, int32_t, const uint32_t *);
// Indexed by the magnification factor itself. Slots 0 and 1 are null, so callers must keep to 2, 3
// and 4.
const Filter kFilters[5] = {nullptr, nullptr, Scale_Hq2x, Scale_Hq3x, Scale_Hq4x};

// The chosen path is shared state that outlives a test, so TearDown resets it even when a test
// stops early on the plain path.
struct HqFilter : testing::Test {
    void SetUp() override { ASSERT_EQ(Scale_BuildYuvTable(), 1); }
    void TearDown() override
    {
        Scale_FreeYuvTable();
        Scale_SetPath(Scale_BestPath());
    }
};

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// One palette index per pixel, stored row by row without padding, so the width is also the source
// pitch in bytes.
struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[y * w + x]; }
};

// Equality covers the two sizes as well as the pixels, so a result with width and height swapped
// does not pass as equal.
struct Output {
    int w, h;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[y * w + x]; }
    bool operator==(const Output &) const = default;
};

// Entry i is the opaque grey of level i: multiplying by 0x010101 copies the level into all three
// colour bytes, so 64 becomes 0xFF404040.
std::vector<uint32_t> Greys()
{
    std::vector<uint32_t> pal(256);
    for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
    return pal;
}

Output Magnify(int factor, const Picture &pic, const std::vector<uint32_t> &pal)
{
    // The filler makes a pixel the filter never wrote show up as a mismatch.
    Output out{pic.w * factor, pic.h * factor, std::vector<uint32_t>(pic.w * factor * pic.h * factor, 0xDEADBEEF)};
    // The source pitch counts bytes, one per pixel; the output pitch also counts bytes, hence the
    // factor 4.
    kFilters[factor](pic.px.data(), pic.w, out.px.data(), out.w * 4, pic.w, pic.h, pal.data());
    return out;
}

// The block of source pixel (x, y).
std::vector<uint32_t> BlockAt(int factor, const Output &out, int x, int y)
{
    // The block is read row by row. For factor 2 and source pixel (1, 1) that is output pixels (2,
    // 2), (3, 2), (2, 3), (3, 3), the order in which the expected lists are written.
    std::vector<uint32_t> b;
    for (int r = 0; r < factor; r++)
        for (int c = 0; c < factor; c++) b.push_back(out.at(x * factor + c, y * factor + r));
    return b;
}

std::vector<uint32_t> GreyRow(std::initializer_list<int> levels)
{
    std::vector<uint32_t> v;
    for (int l : levels) v.push_back(0xFF000000u | (uint32_t)l * 0x010101u);
    return v;
}

// ---- The mixes ----

TEST(HqMix, RemaindersAreDroppedInEveryChannelAlphaIncluded) {
    // All-zero and all-one colours put the same sum in each channel, so a carry leaking from one
    // byte into the next would make the four bytes differ.
    const uint32_t z = 0, f = 0xFFFFFFFF;
    // hq2x
    EXPECT_EQ(Scale_Hq2xBlend31(z, f), 0x3F3F3F3Fu);
    // Three parts of 255 in four: 765 / 4 = 191.25, cut to 191, which is 0xBF.
    EXPECT_EQ(Scale_Hq2xBlend31(f, z), 0xBFBFBFBFu);
    EXPECT_EQ(Scale_Hq2xBlend3(f, 14, z, 1, z, 1, 4), 0xDFDFDFDFu);
    EXPECT_EQ(Scale_Hq2xBlend3(z, 2, f, 3, f, 3, 3), 0xBFBFBFBFu);
    // The channels differ here, with weights 2, 1, 1 over 4. Alpha sums to 765 and gives 0xBF, red
    // and green to 255 and give 0x3F, blue to 510 and gives 0x7F.
    EXPECT_EQ(Scale_Hq2xBlend3(0xFF000000, 2, 0xFF0000FF, 1, 0x00FFFFFF, 1, 2), 0xBF3F3F7Fu);
    // hq3x
    EXPECT_EQ(Scale_Hq3xBlend2(z, 3, f, 2), 0x3F3F3F3Fu);   // rule 1
    // The second colour's weight is not passed and is 1, so the weights 3 and 1 add up to 4, the
    // divisor for shift 2.
    EXPECT_EQ(Scale_Hq3xBlend2(f, 3, z, 2), 0xBFBFBFBFu);   // rule 6
    EXPECT_EQ(Scale_Hq3xBlend2(f, 7, z, 3), 0xDFDFDFDFu);   // rule 3
    EXPECT_EQ(Scale_Hq3xBlend2(z, 7, f, 3), 0x1F1F1F1Fu);
    // Here the first colour's weight is the implied one, 2: with 7 and 7 it makes 16. The result
    // is 510 / 16 = 31.875, cut to 31, or 0x1F.
    EXPECT_EQ(Scale_Hq3xBlend3(f, z, 7, z, 7, 4), 0x1F1F1F1Fu);  // rule 4
    EXPECT_EQ(Scale_Hq3xBlend3(z, f, 7, f, 7, 4), 0xDFDFDFDFu);
    EXPECT_EQ(Scale_Hq3xBlend2(f, 1, z, 1), 0x7F7F7F7Fu);   // rule 5
    EXPECT_EQ(Scale_Hq3xBlend3(0xFF000000, 0xFF0000FF, 1, 0x00FFFFFF, 1, 2), 0xBF3F3F7Fu);
    // hq4x
    EXPECT_EQ(Scale_Hq4xBlend2(f, 5, z, 3, 3), 0x9F9F9F9Fu);  // rule 80
    // The weights 5 and 3 are both passed: 3 * 255 / 8 = 95.6, cut to 95, or 0x5F.
    EXPECT_EQ(Scale_Hq4xBlend2(z, 5, f, 3, 3), 0x5F5F5F5Fu);
    EXPECT_EQ(Scale_Hq4xBlend2(f, 7, z, 1, 3), 0xDFDFDFDFu);  // rule 30
    EXPECT_EQ(Scale_Hq4xBlend2(f, 1, z, 1, 1), 0x7F7F7F7Fu);  // rule 50
    EXPECT_EQ(Scale_Hq4xBlend3(f, 6, z, 1, z, 3), 0xBFBFBFBFu);  // rule 70
    EXPECT_EQ(Scale_Hq4xBlend2(0xFF000000, 5, 0x00FFFFFF, 3, 3), 0x9F5F5F5Fu);
}

// ---- A plain reference: gather afresh, look the row up, mix per channel ----

uint32_t MixPerChannel(const HqMix &m, const uint32_t *w)
{
    // Each channel is summed in its own 32-bit integer, so nothing can spill into its neighbour
    // while adding. The weights must add up to 1 << shift; a larger total could push a result past
    // 255 and into the next channel. Slot 0 of both arrays is unused.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int k = 1; k <= 9; k++) sum += m.weight[k] * ((w[k] >> shift) & 0xFF);
        out |= (sum >> m.shift) << shift;
    }
    return out;
}

// Works out each output pixel straight from the table, with nothing remembered from one pixel to
// the next. That makes it slow, but independent of the filters' own shortcuts.
template <int N>
Output Reference(const HqEntries<N> &table, const Picture &pic, const std::vector<uint32_t> &pal)
{
    Output out{pic.w * N, pic.h * N, std::vector<uint32_t>(pic.w * N * pic.h * N)};
    for (int y = 0; y < pic.h; y++) {
        for (int x = 0; x < pic.w; x++) {
            uint32_t w[10], yuv[10];
            for (int k = 1; k <= 9; k++) {
                // Neighbours are numbered 1 to 9 row by row, with the pixel itself as 5; k = 6
                // gives offsets +1 and 0, the pixel to the right. Clamping repeats the border
                // pixels, so at x = 0 neighbour 4 is the pixel itself.
                int cx = std::clamp(x + (k - 1) % 3 - 1, 0, pic.w - 1), cy = std::clamp(y + (k - 1) / 3 - 1, 0, pic.h - 1);
                w[k] = pal[pic.at(cx, cy)];
                yuv[k] = Scale_LookupYuv(w[k]);
            }
            int pattern = 0;
            // The centre has no bit, so the numbering skips 5 and bit 4 belongs to neighbour 6.
            const int kNeighbour[8] = {1, 2, 3, 4, 6, 7, 8, 9};
            for (int bit = 0; bit < 8; bit++) {
                int k = kNeighbour[bit];
                if (w[k] != w[5] && Scale_YuvDiffer(yuv[5], yuv[k])) pattern |= 1 << bit;
            }
            for (int i = 0; i < N * N; i++) {
                const HqEntry &e = table[pattern][i];
                // Pair 0 means the entry has no test, and its second mix is used. Otherwise the
                // two named neighbours are compared with each other, not with the centre.
                bool differ = e.pair && Scale_YuvDiffer(yuv[g_hqPairs[e.pair][0]], yuv[g_hqPairs[e.pair][1]]);
                // Entry i is row i / N, column i % N of the block: for N = 3, entry 5 is row 1,
                // column 2.
                out.px[(y * N + i / N) * out.w + x * N + i % N] = MixPerChannel(differ ? e.ifDiffer : e.otherwise, w);
            }
        }
    }
    return out;
}

// Blocks of a few colours with noise, and colours near enough to compare
// equal, so that every kind of row and pair test comes up.
Picture GameLike(std::mt19937 &rng, int w, int h)
{
    // Cells 3 wide and 2 high take the indices 0, 60, 120 and 180, and about one pixel in five has
    // up to 199 added. The sum may pass 255 and wraps in the cast: 180 + 199 = 379 becomes 123.
    Picture pic{w, h, std::vector<uint8_t>(w * h)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) pic.px[y * w + x] = (uint8_t)(((x / 3 + y / 2) % 4) * 60 + (rng() % 5 == 0 ? rng() % 200 : 0));
    return pic;
}

TEST_F(HqFilter, EveryFilterMatchesItsTableOnVariedImages) {
    std::mt19937 rng(5);
    std::vector<uint32_t> pal = Greys();
    for (int i = 0; i < 256; i++) pal[i] ^= (uint32_t)(rng() & 0x3F3F3F);  // tints, some alpha-free
    // The tints above change only the colour bytes, so this is the one entry whose alpha is 0.
    pal[17] &= 0x00FFFFFF;
    // The narrow sizes make the clamping do most of the work: in a 1x1 picture all nine neighbours
    // are the same pixel.
    for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 3}, {9, 7}, {16, 12}}) {
        for (int round = 0; round < 4; round++) {
            Picture pic = GameLike(rng, w, h);
            EXPECT_EQ(Magnify(2, pic, pal), Reference<2>(g_hq2xEntries, pic, pal)) << w << "x" << h;
            EXPECT_EQ(Magnify(3, pic, pal), Reference<3>(g_hq3xEntries, pic, pal)) << w << "x" << h;
            EXPECT_EQ(Magnify(4, pic, pal), Reference<4>(g_hq4xEntries, pic, pal)) << w << "x" << h;
        }
    }
}

// The filters keep their palette comparisons from call to call: a change of
// one entry, of many, or of alpha alone is seen at the next call, and so is
// a table built again.
TEST_F(HqFilter, PaletteChangesBetweenCallsAreSeen) {
    std::mt19937 rng(9);
    std::vector<uint32_t> pal = Greys();
    Picture pic = GameLike(rng, 13, 9);
    EXPECT_EQ(Magnify(2, pic, pal), Reference<2>(g_hq2xEntries, pic, pal));
    // Compares the kept comparisons with a set prepared from scratch, then the pixels. The palette
    // is changed in place, so its address stays the same and only its contents can give the change
    // away.
    auto check = [&](const char *what) {
        HqColours fresh;
        Scale_HqPrepareColours(pal.data(), &fresh);
        const HqColours *kept = Scale_HqColoursOf(pal.data());
        EXPECT_EQ(std::memcmp(kept, &fresh, sizeof fresh), 0) << what;
        EXPECT_EQ(Magnify(2, pic, pal), Reference<2>(g_hq2xEntries, pic, pal)) << what;
        EXPECT_EQ(Magnify(4, pic, pal), Reference<4>(g_hq4xEntries, pic, pal)) << what;
    };
    pal[60] = 0xFFFF0000u;
    check("one entry");
    // Every third entry includes 0, 60, 120 and 180, the indices GameLike builds its cells from,
    // so the change reaches much of the picture.
    for (int i = 0; i < 256; i += 3) pal[i] = 0xFF000000u | (rng() & 0xFCFCFC);
    check("many entries");
    // The colour bytes stay as they are, so a check that looked at those alone would miss this
    // change.
    pal[0] &= 0x00FFFFFF;
    check("alpha alone");
    Scale_FreeYuvTable();
    ASSERT_EQ(Scale_BuildYuvTable(), 1);
    pal[120] = 0xFF00FF00u;
    check("table built again");
}

// The vector path against the plain one, and both against the table, on
// frames of every kind: runs of near colours with noise, random indices, a
// flat frame, one-pixel stripes both ways; at widths that are no multiple
// of a run and one wider than the columns the walk takes at a time.
TEST_F(HqFilter, VectorPathGivesThePlainPathsPixels) {
    std::mt19937 rng(31);
    std::vector<uint32_t> pal = Greys();
    for (int i = 0; i < 256; i += 7) pal[i] ^= 0x00302010;
    for (int kind = 0; kind < 5; kind++) {
        for (auto [w, h] : {std::pair{4, 3}, {7, 5}, {13, 4}, {330, 3}}) {
            Picture pic{w, h, std::vector<uint8_t>(w * h)};
            // Kind 0 replaces the empty picture, and the loops below leave it untouched because
            // none of their conditions holds.
            if (kind == 0) pic = GameLike(rng, w, h);
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    uint8_t &v = pic.px[y * w + x];
                    if (kind == 1) v = (uint8_t)rng();
                    if (kind == 2) v = 77;
                    if (kind == 3) v = x % 2 ? 0 : 255;
                    if (kind == 4) v = y % 2 ? 10 : 200;
                }
            }
            for (int factor = 2; factor <= 4; factor++) {
                // Asserted, because if the plain path were not in force the comparison below could
                // set one path against itself.
                ASSERT_EQ(Scale_SetPath(SCALE_PATH_PLAIN), SCALE_PATH_PLAIN);
                Output plain = Magnify(factor, pic, pal);
                Scale_SetPath(Scale_BestPath());
                Output vector = Magnify(factor, pic, pal);
                EXPECT_EQ(plain, vector) << "kind " << kind << " " << w << "x" << h << " factor " << factor;
                // The table is the third witness: it catches a mistake that both paths share.
                Output table = factor == 2   ? Reference<2>(g_hq2xEntries, pic, pal)
                               : factor == 3 ? Reference<3>(g_hq3xEntries, pic, pal)
                                             : Reference<4>(g_hq4xEntries, pic, pal);
                EXPECT_EQ(vector, table) << "kind " << kind << " " << w << "x" << h << " factor " << factor;
            }
        }
    }
}

// ---- The filters' own edge cases ----

TEST_F(HqFilter, UniformImagesAndSinglePixelsKeepTheirColour) {
    std::vector<uint32_t> pal = Greys();
    // A half-transparent colour shows that alpha passes through the mixes like the other channels.
    // Weights that add up to the divisor must give a uniform colour back exactly.
    pal[7] = 0x80123456;
    for (int f = 2; f <= 4; f++) {
        for (auto [w, h] : {std::pair{1, 1}, {5, 3}}) {
            Output out = Magnify(f, Picture{w, h, std::vector<uint8_t>(w * h, 7)}, pal);
            for (uint32_t p : out.px) EXPECT_EQ(p, 0x80123456u) << f;
        }
    }
}

TEST_F(HqFilter, ZeroSizesWriteNothing) {
    std::vector<uint32_t> pal = Greys();
    std::vector<uint8_t> src(16, 1);
    for (int f = 2; f <= 4; f++) {
        // Negative sizes count as empty too, in either direction.
        for (auto [w, h] : {std::pair{0, 2}, {2, 0}, {-1, 2}, {2, -3}}) {
            std::vector<uint32_t> dst(256, 0xDEADBEEF);
            kFilters[f](src.data(), 4, dst.data(), 64, w, h, pal.data());
            EXPECT_EQ(dst, std::vector<uint32_t>(256, 0xDEADBEEF)) << f << " " << w << "x" << h;
        }
    }
}

TEST_F(HqFilter, RowsOfABlockLandOnePitchApart) {
    std::mt19937 rng(9);
    std::vector<uint32_t> pal = Greys();
    Picture pic = GameLike(rng, 5, 4);
    for (int f = 2; f <= 4; f++) {
        Output tight = Magnify(f, pic, pal);
        // Seven spare pixels follow each output row. For factor 2 the pitch is 17 pixels, or 68
        // bytes; the first 10 hold the picture and the last 7 must keep the filler.
        int pitchPixels = 5 * f + 7;
        std::vector<uint32_t> wide(pitchPixels * 4 * f, 0xDEADBEEF);
        kFilters[f](pic.px.data(), 5, wide.data(), pitchPixels * 4, 5, 4, pal.data());
        for (int y = 0; y < 4 * f; y++) {
            for (int x = 0; x < pitchPixels; x++) {
                uint32_t expected = x < 5 * f ? tight.at(x, y) : 0xDEADBEEF;
                ASSERT_EQ(wide[y * pitchPixels + x], expected) << f << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(HqFilter, SourcePitchIsHonoured) {
    std::mt19937 rng(2);
    std::vector<uint32_t> pal = Greys();
    Picture pic = GameLike(rng, 6, 5);
    // Each row has 6 picture bytes and 5 bytes of index 255. A filter that stepped by the width,
    // or looked past the right edge for a neighbour, would bring those padding pixels in.
    std::vector<uint8_t> padded(11 * 5, 255);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++) padded[y * 11 + x] = pic.at(x, y);
    for (int f = 2; f <= 4; f++) {
        Output out{6 * f, 5 * f, std::vector<uint32_t>(30 * f * f)};
        kFilters[f](padded.data(), 11, out.px.data(), 6 * f * 4, 6, 5, pal.data());
        EXPECT_EQ(out, Magnify(f, pic, pal)) << f;
    }
}

// A black pixel in a white field: pattern 255 with no pair differing.
TEST_F(HqFilter, LonePixelTakesTheRowOfAllNeighboursDiffering) {
    std::vector<uint32_t> pal = Greys();
    Picture pic{3, 3, {255, 255, 255, 255, 0, 255, 255, 255, 255}};
    // Two parts of white in sixteen give 510 / 16, cut to 31; equal parts of black and white give
    // 255 / 2, cut to 127.
    const uint32_t g31 = 0xFF1F1F1F, g127 = 0xFF7F7F7F;
    EXPECT_EQ(BlockAt(2, Magnify(2, pic, pal), 1, 1), (std::vector<uint32_t>{g31, g31, g31, g31}));
    EXPECT_EQ(BlockAt(3, Magnify(3, pic, pal), 1, 1),
              (std::vector<uint32_t>{g127, kBlack, g127, kBlack, kBlack, kBlack, g127, kBlack, g127}));
    std::vector<uint32_t> four(16, kBlack);
    four[0] = four[3] = four[12] = four[15] = g127;
    EXPECT_EQ(BlockAt(4, Magnify(4, pic, pal), 1, 1), four);
}

// A one-pixel diagonal line of black on white, top-left to bottom-right:
// the inner line pixels take pattern 126.
TEST_F(HqFilter, DiagonalLineIsSmoothedAlongItsEdges) {
    std::vector<uint32_t> pal = Greys();
    Picture pic{5, 5, std::vector<uint8_t>(25, 255)};
    for (int i = 0; i < 5; i++) pic.px[i * 5 + i] = 0;
    const uint32_t k = kBlack, w = kWhite, g = 0xFF7F7F7F;
    // On this black centre, one part of white in eight gives 255 / 8, cut to 31, and fourteen in
    // sixteen give 3570 / 16, cut to 223.
    const uint32_t g31 = 0xFF1F1F1F, g223 = 0xFFDFDFDF;
    EXPECT_EQ(BlockAt(3, Magnify(3, pic, pal), 2, 2), (std::vector<uint32_t>{k, g31, g223, g31, k, g31, g223, g31, k}));
    EXPECT_EQ(BlockAt(4, Magnify(4, pic, pal), 2, 2),
              (std::vector<uint32_t>{k, k, g, w, k, k, k, g, g, k, k, k, w, g, k, k}));
}

TEST_F(HqFilter, StraightBoundaryStaysSharp) {
    std::vector<uint32_t> pal = Greys();
    Picture pic{6, 4, std::vector<uint8_t>(24)};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) pic.px[y * 6 + x] = x < 3 ? 0 : 255;
    // The edge must fall exactly at column 3 * f, with no grey in between: for factor 2, columns 0
    // to 5 are black and 6 to 11 white.
    for (int f = 2; f <= 4; f++) {
        Output out = Magnify(f, pic, pal);
        for (int y = 0; y < out.h; y++)
            for (int x = 0; x < out.w; x++) ASSERT_EQ(out.at(x, y), x < 3 * f ? kBlack : kWhite) << f << " " << x << "," << y;
    }
}

// Greys 64, 68, 72 in one row are near enough to compare equal: pattern 0,
// the middle block mixes towards the left neighbour on its left half and
// towards the right one on its right half.
TEST_F(HqFilter, CloseGreysBlendSmoothly) {
    std::vector<uint32_t> pal = Greys();
    Picture pic{3, 1, {64, 68, 72}};
    // The 2x values are (2 * 68 + 64 + 68) / 4 = 67 and (2 * 68 + 72 + 68) / 4 = 69. In 4x the
    // inner columns take only an eighth from the side: 540 / 8 = 67.5 becomes 67 and 548 / 8 =
    // 68.5 becomes 68, so dropping the remainder makes the row look uneven.
    const std::vector<uint32_t> rows[5] = {{}, {}, GreyRow({67, 69}), GreyRow({67, 68, 69}), GreyRow({0x43, 0x43, 0x44, 0x45})};
    for (int f = 2; f <= 4; f++) {
        std::vector<uint32_t> expected;
        // The picture has one row, which clamping repeats above and below, so all rows of the
        // block are alike.
        for (int r = 0; r < f; r++) expected.insert(expected.end(), rows[f].begin(), rows[f].end());
        EXPECT_EQ(BlockAt(f, Magnify(f, pic, pal), 1, 0), expected) << f;
    }
}

TEST_F(HqFilter, IndicesOfOneColourGiveOneResult) {
    std::mt19937 rng(4);
    std::vector<uint32_t> pal = Greys();
    // The upper half of the palette repeats the lower, so setting bit 7 of an index changes the
    // number but not the colour. The filters must therefore compare colours, not indices.
    for (int i = 128; i < 256; i++) pal[i] = pal[i - 128];
    Picture a = GameLike(rng, 8, 6);
    for (auto &p : a.px) p &= 127;
    Picture b = a;
    for (auto &p : b.px) p |= rng() % 2 ? 128 : 0;
    for (int f = 2; f <= 4; f++) EXPECT_EQ(Magnify(f, a, pal), Magnify(f, b, pal)) << f;
}

// Turning or mirroring the source turns or mirrors the output exactly.
Picture TurnPicture(const Picture &p, int t)
{
    Picture out = p;
    // Each turn swaps width and height and moves (x, y) to column h - 1 - y, row x, so the top
    // left pixel lands top right. Only the low two bits of t count here; the caller handles the
    // mirror bit.
    for (int i = 0; i < (t & 3); i++) {  // clockwise
        Picture r{out.h, out.w, std::vector<uint8_t>(out.px.size())};
        for (int y = 0; y < out.h; y++)
            for (int x = 0; x < out.w; x++) r.px[x * r.w + (out.h - 1 - y)] = out.at(x, y);
        out = r;
    }
    return out;
}

Output TurnOutput(const Output &p, int t)
{
    Output out = p;
    for (int i = 0; i < (t & 3); i++) {
        Output r{out.h, out.w, std::vector<uint32_t>(out.px.size())};
        for (int y = 0; y < out.h; y++)
            for (int x = 0; x < out.w; x++) r.px[x * r.w + (out.h - 1 - y)] = out.at(x, y);
        out = r;
    }
    return out;
}

// Serves both Picture and Output, and reverses each row while keeping the size.
template <class Image>
Image Mirror(const Image &p)
{
    Image out = p;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) out.px[y * p.w + x] = p.px[y * p.w + (p.w - 1 - x)];
    return out;
}

TEST_F(HqFilter, SymmetriesOfTheSourceCarryOverToTheOutput) {
    std::mt19937 rng(8);
    std::vector<uint32_t> pal = Greys();
    for (int round = 0; round < 6; round++) {
        // Width and height differ so that mixing them up in a turn cannot go unnoticed.
        Picture pic{7, 5, std::vector<uint8_t>(35)};
        for (auto &p : pic.px) p = (uint8_t)(rng() % 3 * 100);
        for (int f = 2; f <= 4; f++) {
            Output base = Magnify(f, pic, pal);
            // Bit 2 of t asks for a mirror and the low bits for the number of turns; 0 would
            // change nothing and is left out. Source and output must both be mirrored before they
            // are turned, since the other order gives a different picture.
            for (int t = 1; t < 8; t++) {
                Picture src = t & 4 ? Mirror(pic) : pic;
                Output expected = t & 4 ? Mirror(base) : base;
                EXPECT_EQ(Magnify(f, TurnPicture(src, t), pal), TurnOutput(expected, t)) << "factor " << f << " transform " << t;
            }
        }
    }
}

}  // namespace
