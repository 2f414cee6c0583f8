/*
 * Draws small hand-built sprites on screen 0 through Draw_Sprite and compares the pixels, and in
 * places the dirty rectangle, with values worked out here. Expected is a second, pixel-by-pixel
 * drawer that serves as the model for placing, clipping and mirroring; the colour modes are
 * checked against literal bytes over a ramp background. The fixture fills the screen with 0xEE
 * before each test, so an untouched pixel can be told from a drawn one. The blur position outlives
 * a test, so the tests that count on a certain offset call RewindBlur first, and their draws
 * depend on their order.
 */
#include "gui/gfx.h"
#include "gui/spritedraw.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// 6 by 4, every opaque pixel its own colour; transparent at columns 0, 3, 5.
SpriteImage Asymmetric()
{
    SpriteImage image;
    image.width = 6;
    image.rows = 4;
    for (int r = 0; r < 4; r++) {
        // Row 2, column 4 holds 16 * 3 + 4 = 52, so a value alone tells which source pixel it came
        // from. The uneven transparent columns make a wrong mirror visible.
        for (int c = 0; c < 6; c++) image.pixels.push_back((c == 0 || c == 3 || c == 5) ? 0 : static_cast<uint8_t>(16 * (r + 1) + c));
    }
    return image;
}

struct Drawer : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        // The fill comes before the clearing, so nothing it may have marked is left for the test
        // to see.
        Screen_FillCanary(0, 0xEE);
        GFX_ClearDirty(0);
        g_windows[19] = {2, 20, 4, 10, 0, 0, 0};   // pixels 16..47 by 20..29
    }
    void TearDown() override { GFX_FreeScreens(); }

    // The blur's place in its table of offsets lives for the whole run. Drawn
    // shimmers of one pixel over a ramp read the offsets until two 1s in a
    // row show the table's end and start: the next blur is its second entry.
    static void RewindBlur()
    {
        SpriteImage dot;
        dot.width = 1;
        dot.rows = 1;
        dot.pixels = {1};
        const Bytes record = Sprite_BuildRecord(dot);
        uint8_t *row = GFX_GetScreenBuffer(0) + 30 * 320;
        const Bytes kept(row, row + 8);
        int previous = -1;
        // The ramp is rewritten each round because the draw overwrites row[0]. A result of 0xA3
        // means the pixel was fetched three columns to the right. Stopping straight after the
        // second 1 leaves the table's second entry as the next one used.
        for (int i = 0; i < 16; i++) {
            for (int x = 0; x < 8; x++) row[x] = static_cast<uint8_t>(0xA0 + x);
            Draw_Sprite(0, record.data(), 0, 30, 0, DRAWSPRITE_BLUR);
            const int offset = row[0] - 0xA0;
            if (previous == 1 && offset == 1) break;
            previous = offset;
        }
        // Puts the scratch row back and drops the marks of the probing draws, so a test sees no
        // trace of them on the screen.
        std::copy(kept.begin(), kept.end(), row);
        GFX_ClearDirty(0);
    }

    // What the drawer must produce: each opaque source pixel at its mirrored
    // place, kept only inside the window.
    static Bytes Expected(const SpriteImage &image, int x, int y, uint16_t windowIndex, uint16_t flags)
    {
        // Starts from a copy of the present screen, so it has to be called before the draw it is
        // compared with.
        Bytes screen(GFX_GetScreenBuffer(0), GFX_GetScreenBuffer(0) + 64000);
        const Window &w = g_windows[windowIndex];
        int left = w.x * 8, top = w.y;
        if (flags & DRAWSPRITE_WINDOW_RELATIVE) { x += left; y += top; }
        // The halves are whole pixels: a 6 by 4 sprite centred on 30, 25 starts at 27, 23.
        if (flags & DRAWSPRITE_CENTRED) { x -= image.width / 2; y -= image.rows / 2; }
        for (int r = 0; r < image.rows; r++) {
            for (int c = 0; c < image.width; c++) {
                uint8_t p = image.pixels[r * image.width + c];
                // Mirroring turns the sprite within its own rectangle. With x 13 and width 6,
                // column 0 lands on 18 and column 5 on 13, so the same screen columns are covered
                // either way and the clip below needs no mirrored case.
                int dx = (flags & DRAWSPRITE_MIRROR_X) ? x + image.width - 1 - c : x + c;
                int dy = (flags & DRAWSPRITE_MIRROR_Y) ? y + image.rows - 1 - r : y + r;
                if (p == 0 || dx < left || dx >= left + w.width * 8 || dy < top || dy >= top + w.height) continue;
                screen[dy * 320 + dx] = p;
            }
        }
        return screen;
    }
    static Bytes Screen0() { return Bytes(GFX_GetScreenBuffer(0), GFX_GetScreenBuffer(0) + 64000); }
    static std::vector<uint16_t> Dirty()
    {
        const uint16_t *r = GFX_PeekDirtyRect(0);
        return {r[0], r[1], r[2], r[3]};
    }
};

}  // namespace

TEST_F(Drawer, PlacesAndClipsToTheWindow) {
    struct Case { const char *name; int x, y; uint16_t flags; std::vector<uint16_t> dirty; };
    // A dirty rectangle is left, top, right, bottom, the last two exclusive. It covers the clipped
    // sprite with its transparent columns: at x 13 the sprite spans 13 to 18, the window keeps 16
    // to 18, and the rectangle runs from 16 to 19.
    const Case cases[] = {
        {"inside", 20, 22, 0, {20, 22, 26, 26}},
        {"half left of the window", 13, 22, 0, {16, 22, 19, 26}},
        {"half left, mirrored in x", 13, 22, DRAWSPRITE_MIRROR_X, {16, 22, 19, 26}},
        {"below the bottom, mirrored in y", 20, 28, DRAWSPRITE_MIRROR_Y, {20, 28, 26, 30}},
        {"above the top, mirrored in y", 20, 18, DRAWSPRITE_MIRROR_Y, {20, 20, 26, 22}},
        {"above the top", 20, 17, 0, {20, 20, 26, 21}},
        {"at the right edge, both mirrors", 44, 22, DRAWSPRITE_MIRROR_X | DRAWSPRITE_MIRROR_Y, {44, 22, 48, 26}},
        {"window-relative", 2, 3, DRAWSPRITE_WINDOW_RELATIVE, {18, 23, 24, 27}},
        {"centred", 30, 25, DRAWSPRITE_CENTRED, {27, 23, 33, 27}},
    };
    Bytes record = Sprite_BuildRecord(Asymmetric());
    for (const Case &c : cases) {
        Screen_FillCanary(0, 0xEE);
        GFX_ClearDirty(0);
        Bytes expected = Expected(Asymmetric(), c.x, c.y, 19, c.flags);
        Draw_Sprite(0, record.data(), c.x, c.y, 19, c.flags);
        EXPECT_EQ(Screen0(), expected) << c.name;
        EXPECT_EQ(Dirty(), c.dirty) << c.name;
    }
}

TEST_F(Drawer, CentresAndSkipsWhatLiesOutside) {
    SpriteImage square;
    square.width = 16;
    square.rows = 16;
    square.pixels.assign(256, 9);
    Bytes record = Sprite_BuildRecord(square);
    Draw_Sprite(0, record.data(), 100, 50, 0, DRAWSPRITE_CENTRED);
    // Half of 16 is 8, so the top left corner lands on 92, 42. The pixels just above and just left
    // of it must still be canary.
    EXPECT_EQ(GFX_GetScreenBuffer(0)[42 * 320 + 92], 9);
    EXPECT_EQ(GFX_GetScreenBuffer(0)[41 * 320 + 92], 0xEE);
    EXPECT_EQ(GFX_GetScreenBuffer(0)[42 * 320 + 91], 0xEE);

    Screen_FillCanary(0, 0xEE);
    GFX_ClearDirty(0);
    Bytes before = Screen0();
    // Window 19 ends at row 29 and column 47, so row 30 and column 48 are the first positions
    // outside, where a clip that is off by one would show.
    Draw_Sprite(0, record.data(), 20, 30, 19, 0);     // wholly below window 19
    Draw_Sprite(0, record.data(), 48, 20, 19, 0);     // right of it
    Draw_Sprite(0, record.data(), 20, 20, 22, 0);     // no such window
    Draw_Sprite(0, nullptr, 20, 20, 0, 0);
    Draw_Sprite(0, record.data(), 20, 20, 0, 0x0800);  // modes from 0x800 draw nothing
    Draw_Sprite(0, record.data(), 20, 20, 0, DRAWSPRITE_TABLE);   // its table is missing
    EXPECT_EQ(Screen0(), before);
    EXPECT_EQ(GFX_IsDirty(0), 0);
}

TEST_F(Drawer, ModesRecolourOpaquePixelsOnly) {
    uint8_t plusOne[256], own[16], caller[256];
    // plusOne makes the number of passes through the table readable as a difference. The caller's
    // table has all 256 entries, unlike the sprite's own 16, so it also reaches large pixel
    // values.
    for (int i = 0; i < 256; i++) { plusOne[i] = static_cast<uint8_t>(i + 1); caller[i] = static_cast<uint8_t>(0xC0 + (i & 15)); }
    for (int i = 0; i < 16; i++) own[i] = static_cast<uint8_t>(0x40 + i);
    SpriteImage image;
    image.width = 4;
    image.rows = 1;
    image.pixels = {1, 0, 2, 0x30};
    Bytes plain = Sprite_BuildRecord(image);
    image.colourTable.assign(own, own + 16);
    Bytes tabled = Sprite_BuildRecord(image);

    struct Case { const char *name; Bytes expected; };
    auto row = [] { return Bytes(GFX_GetScreenBuffer(0) + 10 * 320, GFX_GetScreenBuffer(0) + 10 * 320 + 4); };
    // Each background pixel names its column, so a result shows whether it came from the sprite or
    // from the screen. The draws overwrite the row, hence a new ramp before each.
    auto prepare = [] { for (int i = 0; i < 8; i++) GFX_GetScreenBuffer(0)[10 * 320 + i] = static_cast<uint8_t>(0x80 + i); };

    prepare();
    Draw_Sprite(0, plain.data(), 0, 10, 0, DRAWSPRITE_TABLE, plusOne, 0);
    EXPECT_EQ(row(), (Bytes{1, 0x81, 2, 0x30})) << "count 0 draws plain";
    prepare();
    // Two passes add 2: 1 becomes 3 and 0x30 becomes 0x32.
    Draw_Sprite(0, plain.data(), 0, 10, 0, DRAWSPRITE_TABLE, plusOne, 2);
    EXPECT_EQ(row(), (Bytes{3, 0x81, 4, 0x32})) << "table twice";
    prepare();
    // The sprite's own colours do not appear: where it is opaque the background goes through the
    // table, so 0x82 becomes 0x83. Column 1 is transparent and keeps 0x81.
    Draw_Sprite(0, plain.data(), 0, 10, 0, 0x0300, plusOne, 1);
    EXPECT_EQ(row(), (Bytes{0x81, 0x81, 0x83, 0x84})) << "shadow";
    prepare();
    Draw_Sprite(0, tabled.data(), 0, 10, 0, 0);
    EXPECT_EQ(row(), (Bytes{0x41, 0x81, 0x42, 0x30})) << "own table, large values kept";
    prepare();
    Draw_Sprite(0, tabled.data(), 0, 10, 0, DRAWSPRITE_CALLER_REMAP, caller);
    EXPECT_EQ(row(), (Bytes{0xC1, 0x81, 0xC2, 0xC0})) << "caller's table";
    prepare();
    // Pixel 1 becomes 0x41 by the sprite's table and then 0x42. 0x30 lies outside the 16 entries,
    // so only the second step changes it.
    Draw_Sprite(0, tabled.data(), 0, 10, 0, DRAWSPRITE_TABLE, plusOne, 1);
    EXPECT_EQ(row(), (Bytes{0x42, 0x81, 0x43, 0x31})) << "remap, then the table";
    prepare();
    Draw_Sprite(0, plain.data(), 0, 10, 0, DRAWSPRITE_REMAP);
    EXPECT_EQ(row(), (Bytes{1, 0x81, 2, 0x30})) << "remap without a table draws plain";
    prepare();
    // Without a count nothing is drawn and the ramp stays, unlike the explicit count of 0 above.
    Draw_Sprite(0, plain.data(), 0, 10, 0, DRAWSPRITE_TABLE, plusOne);
    EXPECT_EQ(row(), (Bytes{0x80, 0x81, 0x82, 0x83})) << "missing count";
}

TEST_F(Drawer, ShimmerTakesTheBackgroundAtTheBlurOffset) {
    RewindBlur();
    SpriteImage image;
    image.width = 4;
    image.rows = 2;
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes record = Sprite_BuildRecord(image);
    uint8_t *s = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 12; i++) { s[10 * 320 + i] = static_cast<uint8_t>(0x80 + i); s[11 * 320 + i] = static_cast<uint8_t>(0x90 + i); }
    // First call: offset 3; amount 128 shimmers every second pixel, on across rows.
    Draw_Sprite(0, record.data(), 0, 10, 0, DRAWSPRITE_BLUR | DRAWSPRITE_BLUR_AMOUNT, 128);
    // Columns 1 and 3 take the screen's columns 4 and 6, which gives 0x84 and 0x86; columns 0 and
    // 2 keep the sprite's colours.
    EXPECT_EQ(Bytes(s + 10 * 320, s + 10 * 320 + 4), (Bytes{1, 0x84, 3, 0x86}));
    EXPECT_EQ(Bytes(s + 11 * 320, s + 11 * 320 + 4), (Bytes{5, 0x94, 7, 0x96}));
    // Second call: offset 2; the default amount shimmers every pixel.
    // (Mode 0x600, below, remaps the pixels it does not shimmer.)
    Draw_Sprite(0, record.data(), 0, 11, 0, DRAWSPRITE_BLUR);
    // Reads what the first call left in this row: 5, 0x94, 7, 0x96, 0x94, 0x95. Two columns to the
    // right of column 0 is that 7, so the sprite's own colours are gone.
    EXPECT_EQ(Bytes(s + 11 * 320, s + 11 * 320 + 4), (Bytes{7, 0x96, 0x94, 0x95}));
}

TEST_F(Drawer, ScaledHeightRepeatsRowsAndNeverOverrunsTheStream) {
    SpriteImage image = Asymmetric();
    Bytes record = Sprite_BuildRecord(image);
    // In these factors 256 is life size, so the width stays and 512 doubles the four rows to
    // eight.
    Draw_Sprite(0, record.data(), 0, 0, 0, DRAWSPRITE_SCALE, 256, 512);
    const uint8_t *s = GFX_GetScreenBuffer(0);
    // Screen rows 4 and 5 both show source row 2, whose column 1 holds 49.
    for (int r = 0; r < 8; r++) EXPECT_EQ(s[r * 320 + 1], 16 * (r / 2 + 1) + 1) << r;
    EXPECT_EQ(s[8 * 320 + 1], 0xEE);
    // A record whose stream is shorter than its header says.
    record[2] = 40;
    // Byte 2 now claims 40 rows where four are stored. The first row must still be drawn.
    Draw_Sprite(0, record.data(), 0, 20, 0, 0);
    EXPECT_EQ(s[20 * 320 + 1], 17);
}

TEST_F(Drawer, ShimmerWithRemapRecoloursThePixelsItKeeps) {
    RewindBlur();
    SpriteImage image;
    image.width = 4;
    image.rows = 1;
    image.pixels = {1, 2, 3, 4};
    for (int i = 0; i < 16; i++) image.colourTable.push_back(static_cast<uint8_t>(0x40 + i));
    Bytes record = Sprite_BuildRecord(image);
    uint8_t *s = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 8; i++) s[i] = static_cast<uint8_t>(0x80 + i);
    Draw_Sprite(0, record.data(), 0, 0, 0, DRAWSPRITE_BLUR | DRAWSPRITE_BLUR_AMOUNT, 128);   // offset 3
    // The kept pixels 1 and 3 go through the sprite's table, while the shimmered ones are
    // background and are not remapped.
    EXPECT_EQ(Bytes(s, s + 4), (Bytes{0x41, 0x84, 0x43, 0x86}));
}
