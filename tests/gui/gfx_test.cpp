/*
 * Tests the drawing layer on four screens of 320 by 200 pixels: the dirty rectangle, clipping,
 * copies, lines, stipples, boxes and saved areas. Set-up fills each screen with its own canary
 * byte, 0xA0 plus the screen number, and then clears the dirty state, so that changed pixels and
 * dirty edges come from the test's own calls. Damage past a screen's 64000 pixels shows as canary
 * bytes lost in its spare memory.
 */
#include "gui/draw.h"
#include "gui/gfx.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Screens : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        for (int s = 0; s < 4; s++) Screen_FillCanary(s, static_cast<uint8_t>(0xA0 + s));
        GFX_ClearDirty(0);
        GFX_SelectScreen(0);
        Draw_SetLineClip(0, 0, 319, 199);
    }
    void TearDown() override { GFX_FreeScreens(); }

    // Left, top, right and bottom, the last two exclusive: a wholly dirty screen reads 0, 0, 320,
    // 200. Screen 0 is the one asked, since the peek gives no rectangle for screen 2.
    static std::vector<uint16_t> Dirty()
    {
        const uint16_t *r = GFX_PeekDirtyRect(0);
        return {r[0], r[1], r[2], r[3]};
    }
    // Pixels of a screen that differ from its canary.
    static std::set<std::pair<int, int>> Changed(int screen)
    {
        // Pairs sort by x first, so begin() holds the leftmost column and rbegin() the rightmost.
        // Index 321 becomes {1, 1}. A pixel drawn in the canary's own value goes unnoticed.
        std::set<std::pair<int, int>> out;
        const uint8_t *p = GFX_GetScreenBuffer(static_cast<ScreenId>(screen));
        for (int i = 0; i < 64000; i++) {
            if (p[i] != 0xA0 + screen) out.insert({i % 320, i / 320});
        }
        return out;
    }
    // Every screen's bytes outside its 64000 pixels still hold the canary.
    static void ExpectSparesIntact()
    {
        for (int s = 1; s < 4; s++) {
            const uint8_t *p = GFX_GetScreenBuffer(static_cast<ScreenId>(s));
            for (int i = 64000; i < GFX_GetScreenBytes(static_cast<ScreenId>(s)); i++) ASSERT_EQ(p[i], 0xA0 + s) << s;
        }
    }
};

}  // namespace

TEST_F(Screens, DirtyStateBelongsToScreenZeroAndIsClamped) {
    EXPECT_EQ(GFX_IsDirty(1), 1);
    EXPECT_EQ(GFX_PeekDirtyRect(2), nullptr);
    GFX_MarkDirty(3, 1, 2, 3, 4);
    EXPECT_EQ(GFX_IsDirty(0), 0);
    GFX_MarkDirty(0, 10, 20, 30, 40);
    EXPECT_EQ(GFX_IsDirty(0), 1);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{10, 20, 30, 40}));
    GFX_MarkDirty(0, -10, -5, 400, 300);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{0, 0, 320, 200}));
    GFX_ClearDirty(0);
    GFX_MarkDirty(0, -20, 5, -1, 10);   // wholly left of the screen
    EXPECT_EQ(GFX_IsDirty(0), 0);
}

TEST_F(Screens, DirtyRectangleStartsEmptyWithTheScreens) {
    GFX_MarkDirty(0, 0, 0, 320, 200);
    GFX_FreeScreens();
    ASSERT_TRUE(GFX_InitScreens());
    EXPECT_EQ(GFX_IsDirty(0), 0);
    // Left and top start high and right and bottom at 0, so the first mark alone decides the
    // rectangle: min(0xFFFF, 10) is 10 and max(0, 30) is 30.
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0, 0}));
    GFX_MarkDirty(0, 10, 20, 30, 40);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{10, 20, 30, 40}));
}

TEST_F(Screens, FillClipsAndMarksItsRectangle) {
    Draw_FillRect(-5, -5, 400, 300, 7);
    EXPECT_EQ(Changed(0).size(), 64000u);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{0, 0, 320, 200}));
    GFX_ClearDirty(0);
    Draw_FillRect(20, 10, 10, 20, 9);   // inverted
    EXPECT_EQ(GFX_IsDirty(0), 0);
    ExpectSparesIntact();
}

TEST_F(Screens, CopiesStayInsideTheirScreens) {
    // Of the 20 rows, 190 to 199 are on the screen, hence 10 times 320 pixels. A width of 0 or 321
    // is refused whole, not cut, so the count stays.
    GFX_CopyRect(0, 0, 0, 190, 320, 20, 2, 1);
    EXPECT_EQ(Changed(1).size(), 10u * 320);
    GFX_CopyRect(0, 0, 0, 0, 0, 10, 2, 1);
    GFX_CopyRect(0, 0, 0, 0, 321, 10, 2, 1);
    EXPECT_EQ(Changed(1).size(), 10u * 320);

    // Rectangles past the right and bottom edges, negative destinations.
    Screen_FillCanary(1, 0xA1);
    // From 300, 190 there are 20 by 10 pixels left on the screen. The later copy into screen 1
    // starts at column 38, pixel 304, inside that block, so the final count is still 200.
    GFX_CopyRect(300, 190, 300, 190, 100, 100, 2, 1);
    GFX_CopyRect(0, 0, 0, -10, 320, 215, 3, 2);
    GFX_BlitRect(310, 195, 310, 195, 50, 50, 0, 3, false);
    Draw_CopyScreenRegion(38, 190, 38, 190, 10, 40, 3, 1);
    Draw_RemapRect(300, 190, 100, 100, 3, std::vector<uint8_t>(256, 0x55).data());
    ExpectSparesIntact();
    EXPECT_EQ(Changed(1).size(), 20u * 10);
}

TEST_F(Screens, CopyScreenRegionCutsNegativeColumns) {
    // Columns are 8 pixels wide. Cutting source column -1 moves the destination along by one too:
    // columns 1 to 4 are written, which is pixels 8 to 39.
    Draw_CopyScreenRegion(-1, 0, 0, 0, 5, 10, 2, 0);
    auto changed = Changed(0);
    EXPECT_EQ(changed.size(), 4u * 8 * 10);
    EXPECT_EQ(changed.begin()->first, 8);
    EXPECT_EQ(changed.rbegin()->first, 39);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{8, 0, 40, 10}));
}

TEST_F(Screens, BlitSkipsColourZeroAndMovesLikeMemmove) {
    uint8_t *s1 = GFX_GetScreenBuffer(1);
    s1[0] = 0;
    s1[1] = 5;
    GFX_BlitRect(-1, 0, 10, 0, 3, 1, 1, 0, true);   // cut to source x 0..1 at 11..12
    EXPECT_EQ(GFX_GetScreenBuffer(0)[11], 0xA0);
    EXPECT_EQ(GFX_GetScreenBuffer(0)[12], 5);
    for (int i = 0; i < 10; i++) s1[320 + i] = static_cast<uint8_t>(i);
    // Source 0..7 and destination 2..9 overlap on one row. Copying forward pixel by pixel would
    // repeat 0 and 1 and leave 1 at pixel 9 instead of 7.
    GFX_BlitRect(0, 1, 2, 1, 8, 1, 1, 1, false);
    EXPECT_EQ(s1[320 + 2], 0);
    EXPECT_EQ(s1[320 + 9], 7);
}

TEST_F(Screens, LinesSetTheExactPixels) {
    struct Case {
        int x1, y1, x2, y2;
        std::set<std::pair<int, int>> pixels;
    };
    // Both end points are drawn, and a half step stays on the lower pixel: on the line to 4, 2 the
    // exact y at x 1 is 0.5 and gives 0, at x 3 it is 1.5 and gives 1.
    const Case cases[] = {
        {5, 10, 5, 20, {{5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 14}, {5, 15}, {5, 16}, {5, 17}, {5, 18}, {5, 19}, {5, 20}}},
        {3, 4, 0, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {10, -5, 20, -1, {}},
    };
    for (const Case &c : cases) {
        Screen_FillCanary(0, 0xA0);
        Draw_Line(c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(Changed(0), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    Screen_FillCanary(0, 0xA0);
    Draw_Line(-10, 100, 330, 100, 1);
    EXPECT_EQ(Changed(0).size(), 320u);
    Screen_FillCanary(0, 0xA0);
    // The spans of 65535 do not fit 16 signed bits. The first line runs through 0, 0; the second
    // keeps x + y at -1 and passes just beside the corner.
    Draw_Line(-32768, -32768, 32767, 32767, 1);   // through the corner, no overflow
    Draw_Line(-32768, 32767, 32767, -32768, 1);
    for (auto [x, y] : Changed(0)) {
        ASSERT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 200);
    }
    EXPECT_FALSE(Changed(0).empty());
}

TEST_F(Screens, StipplePhaseFollowsTheClippedRectangle) {
    Draw_StippleRect(0, 0, 4, 4, 1);
    std::set<std::pair<int, int>> expected = {{0, 0}, {2, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {1, 3}, {3, 3}};
    EXPECT_EQ(Changed(0), expected);
    Screen_FillCanary(0, 0xA0);
    Draw_StippleRect(-1, 0, 4, 4, 1);   // clipped to W 3, H 4: odd phase
    expected = {{1, 0}, {0, 1}, {2, 1}, {1, 2}, {0, 3}, {2, 3}};
    EXPECT_EQ(Changed(0), expected);
}

TEST_F(Screens, BevelBoxAndBarMeterColours) {
    Draw_BevelBox(10, 10, 5, 4, 1, true);
    const uint8_t *s = GFX_GetScreenBuffer(0);
    EXPECT_EQ(s[11 * 320 + 11], 20);   // fill
    EXPECT_EQ(s[13 * 320 + 12], 26);   // bottom
    EXPECT_EQ(s[11 * 320 + 14], 26);   // right
    EXPECT_EQ(s[10 * 320 + 12], 16);   // top
    EXPECT_EQ(s[13 * 320 + 10], 20);   // the bottom-left corner
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{10, 10, 15, 14}));

    struct Bar { uint16_t current, maximum; int width; uint8_t colour; };
    // The full bar is 24 pixels: 60 of 100 gives 14.4, cut to 14. An empty bar and a maximum of 0
    // still show one pixel, the latter without a division by zero.
    for (Bar b : {Bar{0, 100, 1, 8}, Bar{60, 100, 14, 4}, Bar{30, 100, 7, 5}, Bar{5, 0, 1, 8}}) {
        Draw_BarMeter(b.current, b.maximum);
        int width = 0;
        while (width < 24 && s[52 * 320 + 293 + width] == b.colour) width++;
        EXPECT_EQ(width, b.width) << b.current << "/" << b.maximum;
        EXPECT_EQ(s[58 * 320 + 293], b.colour);
    }
}

TEST_F(Screens, SaveAndRestoreAtTheEdgesShareOneLayout) {
    uint8_t *s = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 64000; i++) s[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> saved(GFX_GetClampedArea(16, 16), 0xEE);
    // Here 10 by 5 of the 16 by 16 pixels are on the screen, so 50 bytes are written, packed at
    // the clipped width, and byte 50 keeps its 0xEE.
    GFX_CopyDisplayToBuffer(310, 195, 16, 16, saved.data());
    EXPECT_EQ(saved[0], static_cast<uint8_t>((195 * 320 + 310) * 7));
    EXPECT_EQ(saved[10], static_cast<uint8_t>((196 * 320 + 310) * 7));   // stride 10
    EXPECT_EQ(saved[50], 0xEE);
    Draw_FillRect(300, 190, 319, 199, 0);
    GFX_ClearDirty(0);
    GFX_CopyBufferToDisplay(310, 195, 16, 16, saved.data());
    EXPECT_EQ(s[199 * 320 + 319], static_cast<uint8_t>((199 * 320 + 319) * 7));
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{310, 195, 320, 200}));
}
