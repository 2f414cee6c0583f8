// The "scale2x" and "hqx" filters on screen: whatever was redrawn and
// however, the presented picture is the filter applied to the whole current
// frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scale/hq.h"
#include "scale/scale2x.h"
#include "tests/video/video_helpers.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int SCALE2X = 1;
constexpr int HQX = 2;

// A few colours, among them 0 and 1, which are too close to tell apart for
// the hq filters, so that both their sharp and their blended cases show.
constexpr uint8_t s_inks[] = {0, 1, 21, 42, 63, 128};

uint8_t RandomInk(std::mt19937 &random)
{
    return s_inks[random() % sizeof(s_inks)];
}

// Blocks of one ink with some noise: equal neighbours for the Scale2x rules,
// edges and lone pixels for the hq cases.
void DrawScenery(std::mt19937 &random)
{
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            uint8_t block = s_inks[(x / 7 + y / 5 * 3) % sizeof(s_inks)];
            screen[y * 320 + x] = random() % 6 == 0 ? RandomInk(random) : block;
        }
    }
}

// The filter run directly over the 200 rows at frame with these colours.
std::vector<uint32_t> Filtered(int filter, int factor, const uint8_t *frame, const std::vector<uint32_t> &colours)
{
    std::vector<uint32_t> out(static_cast<size_t>(320 * factor) * 200 * factor);
    int32_t pitch = 320 * factor * 4;
    if (filter == SCALE2X) {
        std::vector<uint32_t> argb(64000);
        for (int i = 0; i < 64000; i++) argb[i] = colours[frame[i]];
        Scale_ScaleRows(factor, out.data(), pitch, 0, argb.data(), 320 * 4, 4, 320, 200, 0, 200);
    } else if (factor == 2) {
        Scale_Hq2x(frame, 320, out.data(), pitch, 320, 200, colours.data());
    } else if (factor == 3) {
        Scale_Hq3x(frame, 320, out.data(), pitch, 320, 200, colours.data());
    } else {
        Scale_Hq4x(frame, 320, out.data(), pitch, 320, 200, colours.data());
    }
    return out;
}

::testing::AssertionResult Shows(const Picture &picture, const std::vector<uint32_t> &want, int factor)
{
    if (picture.width != 320 * factor || picture.height != 200 * factor) {
        return ::testing::AssertionFailure() << "picture " << picture.width << "x" << picture.height;
    }
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            uint32_t expected = want[static_cast<size_t>(y) * picture.width + x];
            if (picture.at(x, y) != expected) {
                return ::testing::AssertionFailure() << "output pixel " << x << "," << y << " (frame " << x / factor
                                                     << "," << y / factor << ") is " << std::hex << picture.at(x, y)
                                                     << ", want " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct Rect {
    int left, top, right, bottom;
};

// The edges of the frame, where the scalers clamp their neighbours and where
// factor 4 writes rows outside the band (rows 3 and 196 are just far enough
// in for that to reach past the surroundings redrawn), and single pixels.
constexpr Rect s_edgeRects[] = {
    {10, 20, 30, 40},   {0, 1, 320, 2},     {40, 1, 41, 2},       {100, 150, 200, 199},
    {300, 198, 320, 200}, {0, 0, 1, 1},     {319, 199, 320, 200}, {0, 0, 320, 199},
    {1, 0, 319, 200},   {160, 100, 161, 101}, {50, 3, 60, 4},     {50, 196, 60, 197},
};

class FilteredPresentation : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

// Every changed area is redrawn with its surroundings, since a magnified
// block depends on the pixels around it; a palette change or a new display
// start redraws everything.
TEST_P(FilteredPresentation, ShowsTheFilterOverTheWholeFrame)
{
    const auto [filter, factor] = GetParam();
    ASSERT_TRUE(OpenDisplay(factor, filter));
    LoadTestPalette();
    const std::vector<uint32_t> colours = DisplayColours(TestPalette());
    uint8_t *screen = GFX_GetScreenBuffer(0);
    std::mt19937 random(static_cast<uint32_t>(filter * 10 + factor));
    DrawScenery(random);
    Video_PollAndPresent();
    ASSERT_TRUE(Shows(ReadPresented(), Filtered(filter, factor, screen, colours), factor)) << "first frame";

    std::vector<Rect> rects(std::begin(s_edgeRects), std::end(s_edgeRects));
    for (int i = 0; i < 12; i++) {
        int left = static_cast<int>(random() % 320);
        int top = static_cast<int>(random() % 200);
        int right = left + 1 + static_cast<int>(random() % std::min(320 - left, 60));
        int bottom = top + 1 + static_cast<int>(random() % std::min(200 - top, 40));
        rects.push_back({left, top, right, bottom});
    }
    for (const Rect &r : rects) {
        for (int y = r.top; y < r.bottom; y++) {
            for (int x = r.left; x < r.right; x++) screen[y * 320 + x] = RandomInk(random);
        }
        GFX_MarkDirty(0, r.left, r.top, r.right, r.bottom);
        Video_PollAndPresent();
        ASSERT_TRUE(Shows(ReadPresented(), Filtered(filter, factor, screen, colours), factor))
            << "after " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
    }

    // Each colour takes its neighbour's: the whole picture changes although
    // the rectangle is one pixel.
    std::vector<uint8_t> shifted = TestPalette();
    std::rotate(shifted.begin(), shifted.begin() + 3, shifted.end());
    Video_LoadPaletteRange(shifted.data(), 0, 256);
    GFX_MarkDirty(0, 5, 5, 6, 6);
    Video_PollAndPresent();
    ASSERT_TRUE(Shows(ReadPresented(), Filtered(filter, factor, screen, DisplayColours(shifted)), factor))
        << "after the palette change";

    Video_SetDisplayStart(320);
    Video_PollAndPresent();
    EXPECT_TRUE(Shows(ReadPresented(), Filtered(filter, factor, screen + 1280, DisplayColours(shifted)), factor))
        << "after the display start moved";
    CloseDisplay();
}

INSTANTIATE_TEST_SUITE_P(EveryFilterAndFactor, FilteredPresentation,
                         ::testing::Values(std::pair{SCALE2X, 2}, std::pair{SCALE2X, 3}, std::pair{SCALE2X, 4},
                                           std::pair{HQX, 2}, std::pair{HQX, 3}, std::pair{HQX, 4}),
                         [](const auto &info) {
                             return std::string(info.param.first == SCALE2X ? "Scale2x" : "Hq") + "Factor" +
                                    std::to_string(info.param.second);
                         });

// The hq filters take the whole frame on every redraw: a change outside the
// rectangle shows too.
TEST(FilteredPresentationHq, EveryRedrawFiltersTheWholeFrame)
{
    ASSERT_TRUE(OpenDisplay(3, HQX));
    LoadTestPalette();
    std::mt19937 random(7);
    DrawScenery(random);
    Video_PollAndPresent();
    uint8_t *screen = GFX_GetScreenBuffer(0);
    screen[5 * 320 + 5] = 63;
    screen[100 * 320 + 200] = 128;
    GFX_MarkDirty(0, 5, 5, 6, 6);
    Video_PollAndPresent();
    EXPECT_TRUE(Shows(ReadPresented(), Filtered(HQX, 3, screen, DisplayColours(TestPalette())), 3));
    CloseDisplay();
}

// The colour table of the hq filters (1 MiB) exists exactly while the display
// is open with "hqx", even at factor 1, where no hq filter runs.
TEST(FilteredPresentationHq, ColourTableLivesWhileTheDisplayIsOpen)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t table = 0x40000 * 4;
    auto opened = [](int filter) {
        size_t before = __sanitizer_get_current_allocated_bytes();
        EXPECT_TRUE(OpenDisplay(1, filter));
        size_t open = __sanitizer_get_current_allocated_bytes();
        CloseDisplay();
        size_t after = __sanitizer_get_current_allocated_bytes();
        EXPECT_LT(after, before + table / 2) << "filter " << filter;
        return open - before;
    };
    opened(0);
    size_t nearest = opened(0);
    size_t hq = opened(HQX);
    // SDL's own allocations vary by a few kilobytes from one opening to
    // the next.
    EXPECT_GT(hq, nearest + table / 2);
    EXPECT_LT(hq, nearest + table + table / 2);
#else
    GTEST_SKIP() << "counts allocations through AddressSanitizer";
#endif
}
