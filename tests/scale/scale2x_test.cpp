/*
 * Checks the pixel scaler against slow references that work out each output pixel from its 3x3
 * neighbourhood. Images are kept unpacked as rows of uint32_t; Scale packs one into padded byte
 * buffers, runs the scaler and unpacks the result, which the tests compare with Reference or with
 * a run over the whole image. Later tests call the scaler directly, to give it a destination of an
 * exact size or to compare the vector paths with the plain one. The chosen path outlives the call
 * that sets it, so the ScalePaths fixture puts the best one back after each test.
 */
#include "scale/scale2x.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Image = std::vector<std::vector<uint32_t>>;  // rows of pixels

// The published rules written per output pixel, straight from the
// neighbourhood, as a reference for the row workers.
struct Around {
    uint32_t A, B, C, D, E, F, G, H, I;
};

Around At(const Image &img, int x, int y)
{
    int h = (int)img.size(), w = (int)img[0].size();
    auto p = [&](int dx, int dy) {
        // Coordinates outside the image are clamped, so edge pixels repeat: at x = 0, D equals E,
        // and at y = 0, B equals E. The image needs at least one row and one column.
        int cx = std::clamp(x + dx, 0, w - 1), cy = std::clamp(y + dy, 0, h - 1);
        return img[cy][cx];
    };
    return {p(-1, -1), p(0, -1), p(1, -1), p(-1, 0), p(0, 0), p(1, 0), p(-1, 1), p(0, 1), p(1, 1)};
}

Image Blank(size_t w, size_t h) { return Image(h, std::vector<uint32_t>(w)); }

Image RefScale2x(const Image &img)
{
    Image out = Blank(img[0].size() * 2, img.size() * 2);
    for (int y = 0; y < (int)img.size(); y++) {
        for (int x = 0; x < (int)img[0].size(); x++) {
            auto [A, B, C, D, E, F, G, H, I] = At(img, x, y);
            uint32_t e0 = E, e1 = E, e2 = E, e3 = E;
            // Without this guard two corners on one side could both be replaced. With it, D == B
            // and B == F cannot hold together, since that would make D equal F; opposite corners
            // such as e0 and e3 still can.
            if (B != H && D != F) {
                e0 = D == B ? D : E;
                e1 = B == F ? F : E;
                e2 = D == H ? D : E;
                e3 = H == F ? F : E;
            }
            out[2 * y][2 * x] = e0;
            out[2 * y][2 * x + 1] = e1;
            out[2 * y + 1][2 * x] = e2;
            out[2 * y + 1][2 * x + 1] = e3;
        }
    }
    return out;
}

Image RefScale3x(const Image &img)
{
    Image out = Blank(img[0].size() * 3, img.size() * 3);
    for (int y = 0; y < (int)img.size(); y++) {
        for (int x = 0; x < (int)img[0].size(); x++) {
            auto [A, B, C, D, E, F, G, H, I] = At(img, x, y);
            uint32_t e[9];
            // The centre e[4] is not assigned again below, so it keeps E in every case.
            for (uint32_t &v : e) v = E;
            if (B != H && D != F) {
                e[0] = D == B ? D : E;
                // An edge cell follows a replaced corner beside it only if the pixel diagonally
                // past the other end of that edge differs from E. The top one takes B when D == B
                // and C is not E, or when B == F and A is not E.
                e[1] = ((D == B && E != C) || (B == F && E != A)) ? B : E;
                e[2] = B == F ? F : E;
                e[3] = ((D == B && E != G) || (D == H && E != A)) ? D : E;
                e[5] = ((B == F && E != I) || (H == F && E != C)) ? F : E;
                e[6] = D == H ? D : E;
                e[7] = ((D == H && E != I) || (H == F && E != G)) ? H : E;
                e[8] = H == F ? F : E;
            }
            // k counts the block row by row: k = 5 lands in row 1, column 2 of the 3x3 block.
            for (int k = 0; k < 9; k++) out[3 * y + k / 3][3 * x + k % 3] = e[k];
        }
    }
    return out;
}

// The 2-wide variants: Scale2x's top and bottom rows around 1 or 2 middle rows.
Image RefScale2xTall(const Image &img, int middles)
{
    int rows = 2 + middles;
    // The outer rows of each block are copied from a full Scale2x result, so only the middle rows
    // need a rule of their own here.
    Image two = RefScale2x(img);
    Image out = Blank(img[0].size() * 2, img.size() * rows);
    for (int y = 0; y < (int)img.size(); y++) {
        for (int x = 0; x < (int)img[0].size(); x++) {
            auto [A, B, C, D, E, F, G, H, I] = At(img, x, y);
            uint32_t left = E, right = E;
            if (B != H && D != F) {
                // The same conditions as e[3] and e[5] in RefScale3x: the middle of the left and
                // right edges.
                left = ((D == B && E != G) || (D == H && E != A)) ? D : E;
                right = ((F == B && E != I) || (F == H && E != C)) ? F : E;
            }
            out[rows * y][2 * x] = two[2 * y][2 * x];
            out[rows * y][2 * x + 1] = two[2 * y][2 * x + 1];
            // With two middle rows both get the same pair of pixels; nothing is blended between
            // them.
            for (int m = 1; m <= middles; m++) {
                out[rows * y + m][2 * x] = left;
                out[rows * y + m][2 * x + 1] = right;
            }
            out[rows * y + rows - 1][2 * x] = two[2 * y + 1][2 * x];
            out[rows * y + rows - 1][2 * x + 1] = two[2 * y + 1][2 * x + 1];
        }
    }
    return out;
}

// The 4x modes are Scale2x applied twice, so the second pass clamps at the edges of the doubled
// image. The default is meant for 204 but takes any other number too, so callers pass only known
// modes.
Image Reference(uint32_t mode, const Image &img)
{
    switch (mode) {
    case 2: case 202: return RefScale2x(img);
    case 3: case 303: return RefScale3x(img);
    case 4: case 404: return RefScale2x(RefScale2x(img));
    case 203: return RefScale2xTall(img, 1);
    default: return RefScale2xTall(img, 2);
    }
}

struct Shape {
    uint32_t wide, high;
};

// Output block per source pixel. It has to agree with Reference, because the tests compare whole
// images, sizes included; 4 and 404 fall to the default.
Shape BlockOf(uint32_t mode)
{
    switch (mode) {
    case 2: case 202: return {2, 2};
    case 3: case 303: return {3, 3};
    case 203: return {2, 3};
    case 204: return {2, 4};
    default: return {4, 4};
    }
}

// No byte of the colours in RandomImage has this value, so a row still full of it was not written.
constexpr uint8_t kSentinel = 0xEE;

// Runs Scale_ScaleRows over packed pixels of the given size and unpacks the
// result; rows the call did not touch are reported in `written` as false.
struct Scaled {
    Image out;
    std::vector<bool> written;
};

Scaled Scale(uint32_t mode, const Image &img, uint32_t pixelSize, uint32_t firstRow, uint32_t endRow)
{
    uint32_t w = (uint32_t)img[0].size(), h = (uint32_t)img.size();
    Shape s = BlockOf(mode);
    // One spare pixel per source row and three per output row, so a worker that took the width for
    // the pitch would drift. For w = 5, mode 2 and 4-byte pixels the pitches are 24 and 52 instead
    // of 20 and 40.
    uint32_t srcPitch = (w + 1) * pixelSize, dstPitch = (w * s.wide + 3) * pixelSize;  // pitches with slack
    // The padding holds a value that is not among the test colours, so reading past a row's end
    // does not look like the repeated edge pixel.
    std::vector<uint8_t> src(srcPitch * h, 0x5A);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) std::memcpy(&src[y * srcPitch + x * pixelSize], &img[y][x], pixelSize);
    std::vector<uint8_t> dst(dstPitch * h * s.high, kSentinel);
    Scale_ScaleRows(mode, dst.data(), dstPitch, 0, src.data(), srcPitch, pixelSize, w, h, firstRow, endRow);
    Scaled run{Blank(w * s.wide, h * s.high), std::vector<bool>(h * s.high)};
    for (uint32_t y = 0; y < h * s.high; y++) {
        const uint8_t *row = &dst[y * dstPitch];
        // One changed byte is enough to count the row as written. Only the pixels are scanned, not
        // the padding after them.
        for (uint32_t i = 0; i < w * s.wide * pixelSize; i++) run.written[y] = run.written[y] || row[i] != kSentinel;
        // Blank starts at zero and only pixelSize bytes are copied in, so narrow pixels come back
        // as their plain value, given the little-endian order that the packing above also relies
        // on.
        for (uint32_t x = 0; x < w * s.wide; x++) std::memcpy(&run.out[y][x], &row[x * pixelSize], pixelSize);
    }
    return run;
}

// Few distinct values, so that equal neighbours are common; for the wider
// pixels they differ in the top byte only, so a partial compare would fail.
Image RandomImage(std::mt19937 &rng, uint32_t w, uint32_t h, uint32_t pixelSize, int colours)
{
    // One line per pixel size of 1, 2 and 4 bytes, with values that fit that size so they survive
    // packing. There are three per line, so colours must be 1 to 3.
    static const uint32_t kValues[3][3] = {{0x11, 0x22, 0x33}, {0x0011, 0x1111, 0x2211}, {0x00000011, 0x01000011, 0x80000011}};
    int set = pixelSize == 1 ? 0 : pixelSize == 2 ? 1 : 2;
    Image img = Blank(w, h);
    for (auto &row : img)
        for (auto &p : row) p = kValues[set][rng() % colours];
    return img;
}

const uint32_t kModes[] = {2, 202, 3, 303, 4, 404, 203, 204};

TEST(ScaleRows, EveryModeAndPixelSizeMatchesTheRulesOnRandomImages) {
    std::mt19937 rng(7);
    for (uint32_t mode : kModes) {
        for (uint32_t size : {1u, 2u, 4u}) {
            // The 4x4 modes are run from 4 rows up, the others from 2.
            uint32_t minH = BlockOf(mode).high == 4 && BlockOf(mode).wide == 4 ? 4 : 2;
            for (uint32_t w = 2; w <= 7; w++) {
                for (uint32_t h = minH; h <= 7; h++) {
                    for (int colours : {2, 3}) {
                        Image img = RandomImage(rng, w, h, size, colours);
                        Scaled run = Scale(mode, img, size, 0, h);
                        ASSERT_EQ(run.out, Reference(mode, img)) << "mode " << mode << " size " << size << " " << w << "x" << h;
                    }
                }
            }
        }
    }
}

TEST(ScaleRows, DiagonalCornerIsCutAndUniformStaysUniform) {
    const uint32_t a = 1, b = 2;
    Image img = {{a, b}, {b, b}};
    // The top-left pixel has B = D = a and F = H = b, so e0 stays a and e3 becomes b. In the other
    // three pixels B == H or D == F holds, so they stay whole.
    Image two = {{a, a, b, b}, {a, b, b, b}, {b, b, b, b}, {b, b, b, b}};
    // Here H == F also carries b into e[5] and e[7], because C and G are both b and differ from E.
    Image three = {{a, a, a, b, b, b}, {a, a, b, b, b, b}, {a, b, b, b, b, b},
                   {b, b, b, b, b, b}, {b, b, b, b, b, b}, {b, b, b, b, b, b}};
    EXPECT_EQ(Scale(2, img, 4, 0, 2).out, two);
    EXPECT_EQ(Scale(3, img, 4, 0, 2).out, three);
    Image flat = Image(4, std::vector<uint32_t>(5, 9));
    for (uint32_t mode : kModes) {
        for (const auto &row : Scale(mode, flat, 2, 0, 4).out)
            for (uint32_t p : row) EXPECT_EQ(p, 9u) << mode;
    }
}

TEST(ScaleRows, UnknownModeOrPixelSizeWritesNothing) {
    Image img = {{1, 2}, {3, 4}};
    // Three unknown modes with a valid pixel size, then a valid mode with two sizes that are not
    // supported.
    for (auto [mode, size] : {std::pair{5u, 4u}, {0u, 4u}, {205u, 4u}, {2u, 3u}, {2u, 8u}}) {
        std::vector<uint8_t> dst(64, kSentinel), src(16, 1);
        Scale_ScaleRows(mode, dst.data(), 16, 0, src.data(), 8, size, 2, 2, 0, 2);
        EXPECT_EQ(dst, std::vector<uint8_t>(64, kSentinel)) << mode << " " << size;
    }
}

// Which output rows each band writes, on a 6-row image, and that each written
// row is the whole image's.
TEST(ScaleRows, BandsWriteTheirRowsAndOnlyThose) {
    struct Case {
        // Source rows [first, end) go in and output rows [outFirst, outEnd) are expected; 0, 0
        // means that nothing is written.
        uint32_t mode, first, end, outFirst, outEnd;
    };
    // In mode 2, source row 5 gives output rows 10 and 11, and an end of 99 stops at the image's 6
    // rows. An empty band writes nothing at row 3 but still writes the first block row at row 0.
    // Mode 4 may widen a band at the image's ends: [1, 2) writes 0 to 8 and [4, 5) writes 16 to
    // 24. Modes 203 and 204 write the whole image whatever the band.
    const Case cases[] = {
        {2, 5, 6, 10, 12},  {2, 0, 0, 0, 2},   {3, 0, 0, 0, 3},   {2, 3, 3, 0, 0},   {3, 3, 3, 0, 0},
        {2, 2, 4, 4, 8},    {3, 1, 3, 3, 9},   {2, 4, 99, 8, 12}, {3, 5, 99, 15, 18}, {202, 5, 6, 10, 12},
        {303, 0, 1, 0, 3},  {4, 1, 2, 0, 8},   {4, 0, 0, 0, 8},   {4, 2, 4, 8, 16},  {4, 4, 5, 16, 24},
        {4, 5, 6, 20, 24},  {4, 3, 3, 0, 0},   {4, 2, 3, 8, 12},  {404, 0, 99, 0, 24}, {4, 3, 99, 12, 24},
        {203, 3, 3, 0, 18}, {204, 5, 6, 0, 24},
    };
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        for (uint32_t size : {1u, 4u}) {
            Image img = RandomImage(rng, 5, 6, size, 3);
            Scaled whole = Scale(c.mode, img, size, 0, 6);
            Scaled band = Scale(c.mode, img, size, c.first, c.end);
            for (uint32_t y = 0; y < band.out.size(); y++) {
                bool expected = y >= c.outFirst && y < c.outEnd;
                EXPECT_EQ(band.written[y], expected) << "mode " << c.mode << " [" << c.first << "," << c.end << ") row " << y;
                if (expected) {
                    EXPECT_EQ(band.out[y], whole.out[y]) << "mode " << c.mode << " row " << y;
                }
            }
            uint32_t first, end;
            // The reported range must be the one found in the buffer, since callers size their
            // destination by it.
            Scale_WrittenRows(c.mode, 6, c.first, c.end, &first, &end);
            EXPECT_EQ(first, c.outFirst) << c.mode;
            EXPECT_EQ(end, c.outEnd) << c.mode;
        }
    }
}

// A caller holding only the written rows (a locked band of a texture) hands
// over the buffer of exactly those rows; nothing is written outside it.
TEST(ScaleRows, DestinationMayStartAtTheFirstWrittenRow) {
    std::mt19937 rng(11);
    const uint32_t w = 9, h = 8;
    Image img = RandomImage(rng, w, h, 4, 3);
    std::vector<uint32_t> src;
    for (const auto &row : img) src.insert(src.end(), row.begin(), row.end());
    // For these modes the number is also the block's width, which the output width below relies
    // on.
    for (uint32_t mode : {2u, 3u, 4u}) {
        Image whole = Reference(mode, img);
        for (uint32_t first = 0; first < h; first++) {
            // Starts with an empty band and runs to one row past the image, so both ends of the
            // clamping are covered.
            for (uint32_t end = first; end <= h + 1; end++) {
                uint32_t outFirst, outEnd;
                if (!Scale_WrittenRows(mode, h, first, end, &outFirst, &outEnd)) continue;
                uint32_t outW = w * mode;
                std::vector<uint32_t> band((outEnd - outFirst) * outW);  // exactly the rows written
                // The fourth argument says which output row the buffer starts at, so output row y
                // lands at y - outFirst. Pitches are in bytes.
                Scale_ScaleRows(mode, band.data(), outW * 4, outFirst, src.data(), w * 4, 4, w, h, first, end);
                for (uint32_t y = outFirst; y < outEnd; y++)
                    for (uint32_t x = 0; x < outW; x++)
                        ASSERT_EQ(band[(y - outFirst) * outW + x], whole[y][x]) << mode << " [" << first << "," << end << ")";
            }
        }
    }
}

// The vector workers against the plain ones, byte for byte, on frames where
// every lane meets every case: runs of noise, random pixels, a flat frame,
// one-pixel stripes both ways, and widths that are no multiple of a vector.
struct ScalePaths : testing::Test {
    void TearDown() override { Scale_SetPath(Scale_BestPath()); }
};

std::vector<uint8_t> Frame(int kind, uint32_t w, uint32_t h, uint32_t size, std::mt19937 &rng)
{
    std::vector<uint8_t> px(w * h * size);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint32_t v;
            switch (kind) {
            // Blocks of 5x4 pixels, one in three bright, with about one in six of the remaining
            // pixels bright as noise.
            case 0: v = ((x / 5 + y / 4) % 3 == 0 || rng() % 6 == 0) ? 0x80000011u : 0x11u; break;  // game-like
            case 1: v = static_cast<uint32_t>(rng()); break;                                      // random
            case 2: v = 0x12345678u; break;                                                      // flat
            case 3: v = x % 2 ? 0x01000000u : 0x02000000u; break;                                // vertical stripes
            default: v = y % 2 ? 0x00FF0000u : 0x0000FF00u; break;                               // horizontal stripes
            }
            // The wider values differ in their top byte only, as at size 1 the bottom one.
            if (size == 1) v = v >> 24 ^ v >> 16 ^ v >> 8 ^ v;
            // Folding the upper half in keeps the colours distinct: 0x80000011 becomes 0x8011
            // while 0x11 stays 0x0011.
            if (size == 2) v = v >> 16 ^ v;
            std::memcpy(&px[(y * w + x) * size], &v, size);
        }
    }
    return px;
}

TEST_F(ScalePaths, VectorWorkersGiveThePlainWorkersBytes) {
    std::mt19937 rng(21);
    for (uint32_t mode : kModes) {
        Shape s = BlockOf(mode);
        for (uint32_t size : {1u, 2u, 4u}) {
            for (int kind = 0; kind < 5; kind++) {
                for (uint32_t w : {2u, 5u, 6u, 7u, 9u, 10u, 11u, 17u, 18u, 19u, 33u, 34u, 35u, 37u, 64u}) {
                    const uint32_t h = 6;
                    std::vector<uint8_t> src = Frame(kind, w, h, size, rng);
                    uint32_t pitch = w * s.wide * size;
                    std::vector<uint8_t> plain(pitch * h * s.high, kSentinel);
                    // Checking the returned path makes sure the bytes come from the worker named
                    // and not from another one.
                    ASSERT_EQ(Scale_SetPath(SCALE_PATH_PLAIN), SCALE_PATH_PLAIN);
                    Scale_ScaleRows(mode, plain.data(), pitch, 0, src.data(), w * size, size, w, h, 0, h);
                    // Paths are tried in number order up to the best one available. If that is
                    // below SSE2, the loop does not run and only the plain worker is exercised.
                    for (int32_t path = SCALE_PATH_SSE2; path <= Scale_BestPath(); path++) {
                        std::vector<uint8_t> vector(plain.size(), kSentinel);
                        ASSERT_EQ(Scale_SetPath(path), path);
                        Scale_ScaleRows(mode, vector.data(), pitch, 0, src.data(), w * size, size, w, h, 0, h);
                        ASSERT_EQ(plain, vector) << "path " << path << " mode " << mode << " size " << size << " kind "
                                                 << kind << " width " << w;
                    }
                }
            }
        }
    }
}

// The vector workers over a band give the rows of the whole frame, at the
// display's width and a ragged one.
TEST_F(ScalePaths, BandsOfTheVectorWorkersMatchTheWholeFrame) {
    std::mt19937 rng(23);
    for (int32_t path = SCALE_PATH_SSE2; path <= Scale_BestPath(); path++) {
        ASSERT_EQ(Scale_SetPath(path), path);
        for (uint32_t w : {320u, 45u}) {
            const uint32_t h = 12;
            std::vector<uint8_t> src = Frame(0, w, h, 4, rng);
            for (uint32_t mode : {2u, 3u, 4u}) {
                uint32_t pitch = w * mode * 4;
                // The whole frame comes from the same vector path as the bands, so this checks
                // splitting alone; the test above ties the path to the plain worker.
                std::vector<uint8_t> whole(pitch * h * mode);
                Scale_ScaleRows(mode, whole.data(), pitch, 0, src.data(), w * 4, 4, w, h, 0, h);
                // The first row, a middle run, the last two rows, and a band whose end lies past
                // the 12 rows. In mode 2 the middle one covers output rows 6 to 14.
                for (auto [first, end] : {std::pair{0u, 1u}, {3u, 7u}, {10u, 12u}, {11u, 30u}}) {
                    uint32_t outFirst, outEnd;
                    ASSERT_TRUE(Scale_WrittenRows(mode, h, first, end, &outFirst, &outEnd));
                    std::vector<uint8_t> band((outEnd - outFirst) * pitch);
                    Scale_ScaleRows(mode, band.data(), pitch, outFirst, src.data(), w * 4, 4, w, h, first, end);
                    EXPECT_TRUE(std::equal(band.begin(), band.end(), whole.begin() + outFirst * pitch))
                        << "path " << path << " mode " << mode << " width " << w << " [" << first << "," << end << ")";
                }
            }
        }
    }
}

}  // namespace
