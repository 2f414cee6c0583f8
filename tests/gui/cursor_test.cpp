/*
 * Draws a solid test cursor over a patterned screen and checks when it appears, where it lands and
 * that hiding it puts the pattern back. The fixture keeps a copy of the pattern, so counting
 * cursor-coloured pixels tells how much is drawn and comparing with the copy tells whether the
 * screen is restored. The tests share the cursor and mouse globals, which the fixture sets up
 * again for each one. Show, hide and shield calls are mixed with pointer moves, since a move must
 * redraw or suppress the cursor as well.
 */
#include "frame/mouse.h"
#include "gui/cursor.h"
#include "gui/gfx.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint8_t INK = 0xC1;   // the cursor's colour; the pattern never uses it

Bytes Shape(uint16_t width, uint8_t rows, uint8_t colour = INK)
{
    SpriteImage image;
    image.width = width;
    image.rows = rows;
    // A solid rectangle has no see-through pixels, so the number of inked pixels equals the
    // visible part of the shape.
    image.pixels.assign(static_cast<size_t>(width) * rows, colour);
    return Sprite_BuildRecord(image);
}

struct Cursor : testing::Test {
    Bytes pattern;
    Bytes shape = Shape(16, 16);

    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        uint8_t *screen = GFX_GetScreenBuffer(0);
        // The value grows by 1 per column and by 3 per row, so a restore shifted by one pixel or
        // one row would not match.
        for (int i = 0; i < 64000; i++) screen[i] = static_cast<uint8_t>((i % 320 + 3 * (i / 320)) % 0xC0);
        pattern.assign(screen, screen + 64000);
        Mouse_Init();
        // Must precede the shape call: with 0xFF here the call leaves the shape as it was, as
        // DisabledCursorDoesNothing shows.
        g_cursorDisabled = 0;
        Sprites_SetPointerShape(0, 0, shape.data());
    }
    void TearDown() override
    {
        g_cursorDisabled = 1;   // the cursor goes off with its screens, as the other screens' fixtures leave it
        GFX_FreeScreens();
    }

    static uint8_t Pixel(int x, int y) { return GFX_GetScreenBuffer(0)[y * 320 + x]; }
    static int Inked()
    {
        const uint8_t *s = GFX_GetScreenBuffer(0);
        int n = 0;
        for (int i = 0; i < 64000; i++) n += s[i] == INK;
        return n;
    }
    bool Untouched() const { return std::memcmp(GFX_GetScreenBuffer(0), pattern.data(), 64000) == 0; }
    // Sets the position behind the mouse code's back, so nothing is redrawn. Call it while the
    // cursor is hidden, before Cursor_Show.
    static void PointerAt(uint16_t x, uint16_t y)
    {
        g_mouseX = g_mousePrevX = x;
        g_mouseY = g_mousePrevY = y;
    }
};

}  // namespace

TEST_F(Cursor, HideCountNests)
{
    EXPECT_EQ(g_cursorHideCount, 1);
    EXPECT_EQ(Inked(), 0);
    Cursor_ShowLocked();
    EXPECT_EQ(g_cursorHideCount, 0);
    EXPECT_EQ(Inked(), 256);
    // Two hides take the count from 0 to 2 and one show brings it to 1, which still means hidden;
    // the cursor returns at 0.
    Cursor_HideLocked();
    Cursor_HideLocked();
    Cursor_ShowLocked();
    EXPECT_EQ(g_cursorHideCount, 1);
    EXPECT_TRUE(Untouched());
    Cursor_ShowLocked();
    EXPECT_EQ(Inked(), 256);
    Cursor_ShowLocked();   // already drawn: no second save over the cursor
    EXPECT_EQ(g_cursorHideCount, 0);
    Cursor_HideLocked();
    EXPECT_TRUE(Untouched());
}

// The saved area starts at the column boundary left of the sprite, is two
// columns wider and stops at the screen's edges; hiding puts back exactly it.
TEST_F(Cursor, HidingRestoresTheScreenByteForByte)
{
    struct Case {
        uint16_t hotX, hotY, x, y;
        uint16_t restored[4];   // the dirty rectangle the restore marks
        int inked;
    };
    // For x 165 the area starts at 160 and is 16 + 16 wide, so it ends at 192. At x 300 it would
    // run from 296 to 328 and is cut at 320. A sprite that starts off the left or top edge still
    // saves its full 32 by 16 from the corner.
    const Case cases[] = {
        {0, 0, 160, 100, {160, 100, 192, 116}, 256},
        {0, 0, 318, 199, {312, 199, 320, 200}, 2},
        {0, 0, 165, 30, {160, 30, 192, 46}, 256},
        {8, 8, 3, 2, {0, 0, 32, 16}, 11 * 10},   // sx -5, sy -6
        {15, 15, 0, 0, {0, 0, 32, 16}, 1},
        {0, 0, 300, 190, {296, 190, 320, 200}, 16 * 10},
    };
    for (const Case &c : cases) {
        Sprites_SetPointerShape(c.hotX, c.hotY, shape.data());
        PointerAt(c.x, c.y);
        Cursor_Show();
        EXPECT_EQ(Inked(), c.inked) << c.x << "," << c.y;
        EXPECT_EQ(Pixel(c.x, c.y), INK);
        // Drops the rectangle that drawing marked, so that the one read below comes from the
        // restore alone.
        GFX_ClearDirty(0);
        Cursor_Hide();
        EXPECT_TRUE(Untouched()) << c.x << "," << c.y;
        const uint16_t *dirty = GFX_PeekDirtyRect(0);
        EXPECT_EQ(std::vector<uint16_t>(dirty, dirty + 4), std::vector<uint16_t>(c.restored, c.restored + 4))
            << c.x << "," << c.y;
    }
}

TEST_F(Cursor, PointerReportsMoveTheDrawnCursor)
{
    Cursor_Show();
    Mouse_HandleHostEvent(50, 60, 0, 0);
    EXPECT_EQ(Pixel(50, 60), INK);
    EXPECT_EQ(Inked(), 256);
    Mouse_HandleHostEvent(200, 10, 0, 0);
    EXPECT_EQ(Pixel(200, 10), INK);
    EXPECT_EQ(Pixel(50, 60), pattern[60 * 320 + 50]);
    EXPECT_EQ(Inked(), 256);
    Cursor_Hide();
    EXPECT_TRUE(Untouched());
}

TEST_F(Cursor, NewShapeReplacesTheDrawnOne)
{
    PointerAt(100, 100);
    Cursor_Show();
    Bytes small = Shape(4, 2, INK);
    Sprites_SetPointerShape(0, 0, small.data());
    // 4 by 2 pixels: anything left of the old 16 by 16 shape would raise the count.
    EXPECT_EQ(Inked(), 8);
    Cursor_Hide();
    EXPECT_TRUE(Untouched());
}

TEST_F(Cursor, ShieldKeepsTheCursorOffItsArea)
{
    PointerAt(160, 100);
    Cursor_Show();
    Cursor_ShieldRect(0, 0, 20, 20);
    EXPECT_EQ(Inked(), 256);   // away from the area: stays drawn
    Mouse_HandleMovement(0, 10, 10);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(g_cursorShieldFlags, CURSOR_SHIELD_ACTIVE | CURSOR_SHIELD_HID | 1);
    Mouse_HandleMovement(0, 250, 150);
    EXPECT_TRUE(Untouched());   // hidden until the shield ends, wherever it goes
    Cursor_UnshieldRect();
    EXPECT_EQ(g_cursorShieldFlags, 0);
    EXPECT_EQ(Pixel(250, 150), INK);
    EXPECT_EQ(g_cursorHideCount, 0);
}

TEST_F(Cursor, ShieldOverThePointerHidesAtOnceAndNestedShieldsEndWithTheLast)
{
    // The cursor covers rows 30 to 45 and so ends one row above the area. The grown bound 46 - 16
    // = 30 is inclusive and still catches it.
    PointerAt(30, 30);
    Cursor_Show();
    // The area grows by the cursor's extent: a hotspot 16 rows above still touches it.
    Cursor_ShieldRect(40, 46, 60, 60);
    EXPECT_TRUE(Untouched());
    Cursor_ShieldRect(40, 46, 60, 60);
    Cursor_UnshieldRect();
    EXPECT_TRUE(Untouched());
    Cursor_UnshieldRect();
    EXPECT_EQ(Inked(), 256);
    Cursor_UnshieldRect();   // none active: nothing changes
    EXPECT_EQ(g_cursorShieldFlags, 0);
    EXPECT_EQ(g_cursorHideCount, 0);
    EXPECT_EQ(Inked(), 256);
}

TEST_F(Cursor, NestedShieldsOverSeparateAreasKeepTheCursorOffBoth)
{
    PointerAt(300, 190);
    Cursor_Show();
    Cursor_ShieldRect(0, 0, 20, 20);
    Cursor_ShieldRect(250, 150, 270, 170);
    EXPECT_EQ(Inked(), 16 * 10);
    Mouse_HandleMovement(0, 255, 155);
    EXPECT_TRUE(Untouched());
    Cursor_UnshieldRect();
    Cursor_UnshieldRect();
    EXPECT_EQ(Pixel(255, 155), INK);
}

TEST_F(Cursor, ShieldWindowCoversTheWindowsPixels)
{
    // Pixel 56 lies beyond 29, so the cursor goes off only if the window's columns are turned into
    // 8 pixels each.
    PointerAt(7 * 8, 100);   // window 2 spans columns 0..29, rows 40..199
    Cursor_Show();
    Cursor_ShieldWindow(2);
    EXPECT_TRUE(Untouched());
    Cursor_UnshieldWindow(2);
    EXPECT_EQ(Inked(), 256);
}

TEST_F(Cursor, MoveToClampsIntoTheRegionAndWarpsThePointer)
{
    Cursor_Show();
    Cursor_MoveTo(400, 250);
    EXPECT_EQ(g_mouseX, 319);
    EXPECT_EQ(g_mouseY, 199);
    EXPECT_EQ(Pixel(319, 199), INK);
    EXPECT_EQ(Inked(), 1);
    // As an unsigned 16-bit value -3 is 65533, so it clamps to the right edge and not to 0.
    Cursor_MoveTo(static_cast<uint16_t>(-3), 20);
    EXPECT_EQ(g_mouseX, 319);
    EXPECT_EQ(g_mouseY, 20);
    Mouse_SetRegion(10, 10, 100, 100);
    Cursor_MoveTo(0, 50);
    EXPECT_EQ(g_mouseX, 10);
    int x = 0, y = 0;
    // SDL brings its mouse state up to date while pumping events, so the warp is read back after
    // that.
    SDL_PumpEvents();
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 50);
    Cursor_Hide();
    EXPECT_TRUE(Untouched());
}

TEST_F(Cursor, DisabledCursorDoesNothing)
{
    g_cursorDisabled = 1;
    Cursor_Show();
    Cursor_ShowLocked();
    Cursor_ShieldRect(0, 0, 319, 199);
    Cursor_MoveTo(10, 10);
    EXPECT_EQ(g_cursorHideCount, 1);
    EXPECT_EQ(g_cursorShieldFlags, 0);
    EXPECT_EQ(g_mouseX, 160);
    EXPECT_TRUE(Untouched());

    // Start-up's 0xFF lets the routines run but not the shape change.
    g_cursorDisabled = 0xFF;
    Bytes small = Shape(4, 2);
    Sprites_SetPointerShape(0, 0, small.data());
    Cursor_Show();
    // The 4 by 2 shape would give 8 pixels; 256 shows that the fixture's shape is still in use.
    EXPECT_EQ(Inked(), 256);
}
