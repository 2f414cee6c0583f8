#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/timer.h"
#include "tools/virtual_timer.h"
#include "video/video.h"

namespace {

// The digits as the overlay must draw them, # for colour 15, . for 0.
const char *const kGlyphs[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {"..#", "..#", "..#", "..#", "..#"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
};

struct Overlay {
    std::vector<uint8_t> screen = std::vector<uint8_t>(320 * 6, 0x77);

    void drawAfter(uint32_t ms)
    {
        VirtualTimer_Advance(ms);
        Video_DrawFrameRate(screen.data(), 320);
    }
    uint8_t at(int x, int y) const { return screen[y * 320 + x]; }
    bool untouched() const
    {
        for (uint8_t pixel : screen) {
            if (pixel != 0x77) return false;
        }
        return true;
    }
    // Reads digit boxes leftwards from x 316 while they hold a glyph.
    std::string digits() const
    {
        std::string text;
        for (int x = 316; x >= 0; x -= 4) {
            int found = -1;
            for (int d = 0; d < 10 && found < 0; d++) {
                bool same = true;
                for (int row = 0; row < 5; row++) {
                    for (int column = 0; column < 3; column++) {
                        uint8_t want = kGlyphs[d][row][column] == '#' ? 15 : 0;
                        same = same && at(x + column, row) == want;
                    }
                }
                if (same) found = d;
            }
            if (found < 0) break;
            text.insert(text.begin(), static_cast<char>('0' + found));
        }
        return text;
    }
};

// The ring of draw times lives with the display: each test opens its own.
struct VideoFrameRate : testing::Test {
    void SetUp() override
    {
        VirtualTimer_Install(17);
        ASSERT_TRUE(Video_Open(1, 0));
    }
    void TearDown() override
    {
        Video_Close();
        Timer_SetSource(nullptr);
    }
};

}  // namespace

TEST_F(VideoFrameRate, SixteenDrawsInTwoHundredSixtySixMsShowTheRate)
{
    Overlay overlay;
    for (int i = 0; i < 16; i++) overlay.drawAfter(i == 0 ? 0 : (i <= 10 ? 17 : 16));
    EXPECT_TRUE(overlay.untouched());
    // 16 more milliseconds make the 16 intervals 266 ms: 16,000,000 / 266.
    overlay.drawAfter(16);
    EXPECT_EQ(overlay.digits(), "60150");
    for (int row = 0; row < 5; row++) {
        EXPECT_EQ(overlay.at(319, row), 0) << row;    // right of the last box
        EXPECT_EQ(overlay.at(303, row), 0) << row;    // right of the leftmost box at x 300
        EXPECT_EQ(overlay.at(299, row), 0x77) << row;
        EXPECT_EQ(overlay.at(298, row), 0) << row;
        EXPECT_EQ(overlay.at(297, row), 0x77) << row;
    }
    for (int x = 0; x < 320; x++) EXPECT_EQ(overlay.at(x, 5), 0x77) << x;
}

TEST_F(VideoFrameRate, AllTenDigitsHaveTheirGlyphs)
{
    Overlay overlay;
    for (int i = 0; i < 16; i++) overlay.drawAfter(1);
    // At a steady step of s ms the value is 1,000,000 / s.
    const std::pair<uint32_t, const char *> steps[] = {{7, "142857"}, {3, "333333"}, {6, "166666"}, {11, "90909"}};
    for (const auto &[step, shown] : steps) {
        for (int i = 0; i < 16; i++) overlay.drawAfter(step);
        EXPECT_EQ(overlay.digits(), shown) << step;
    }
}

TEST_F(VideoFrameRate, SameTimeDrawsNothingAndHugeGapsClearOneColumn)
{
    Overlay overlay;
    // Sixteen draws fill the ring; the next at the same time finds no time passed.
    for (int i = 0; i < 17; i++) overlay.drawAfter(0);
    EXPECT_TRUE(overlay.untouched());
    overlay.drawAfter(16000001);
    for (int row = 0; row < 6; row++) {
        for (int x = 0; x < 320; x++) {
            EXPECT_EQ(overlay.at(x, row), x == 318 && row < 5 ? 0 : 0x77) << x << "," << row;
        }
    }
}
