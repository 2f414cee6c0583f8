/*
 * Tests for the scroll bar widget and its arrow buttons, driven by simulated mouse input. The
 * fixture builds one bar 8 pixels wide and 72 high at (100, 20); inside a one-pixel frame this
 * leaves a track of 70, from y 21 to 90, on which the expected numbers rest. Tests set the item
 * count, page and first item with Widget_ScrollbarConfigure, then send input through Step and read
 * the shared ScrollBar record.
 */
#include "frame/input.h"
#include "frame/mouse.h"
#include "gui/gfx.h"
#include "gui/scrollbar.h"
#include "gui/sprites.h"
#include "gui/widget.h"
#include "tools/test_screens.h"
#include "tools/gfx_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Counts calls to the owner's callback. Configuring the bar calls it too, so tests that count
// reset it or note its value first.
int s_callbacks = 0;
void CountCallback(Widget *) { s_callbacks++; }

struct ScrollBars : testing::Test {
    Widget *bar = nullptr;
    ScrollBar *sb = nullptr;
    void SetUp() override
    {
        Input_ClearKeyMap();   // as at start-up: no key held, nothing queued
        Input_Flush();
        ASSERT_TRUE(TestScreens_Init());
        Mouse_Init();   // the pointer hidden and at the middle, whatever an earlier test left
        g_cursorDisabled = 0;
        s_callbacks = 0;
        bar = Widget_CreateScrollbar(20, 0, 100, 20, 8, 72, CountCallback);
        // A shortcut into the bar's own data, valid only until the bar is freed.
        sb = static_cast<ScrollBar *>(bar->data);
    }
    void TearDown() override
    {
        Widget_FreeScrollbar(bar);
        Sprites_FreeAll();
        g_cursorDisabled = 1;
        GFX_FreeScreens();
    }
    // Moves the pointer, queues a button code if there is one, and runs one round of widget
    // processing. Code 0 is a plain move; 65 and 66 press the left and right buttons, and adding
    // 0x800 releases them.
    static void Step(Widget *list, int x, int y, uint16_t code = 0)
    {
        g_mouseX = static_cast<uint16_t>(x);
        g_mouseY = static_cast<uint16_t>(y);
        if (code != 0) Input_HandleInput(code);
        Widget_ProcessInput(list);
    }
};

}  // namespace

// Thumb size is track times page over items, rounded down: 70 * 11 / 20 = 38. The offset spreads
// the remaining 32 pixels over the 9 possible first items, so item 9 puts the thumb at the very
// end.
TEST_F(ScrollBars, ThumbGeometryFollowsTheInvariants)
{
    EXPECT_EQ(sb->thumbSize, 70);
    EXPECT_EQ(sb->itemCount, 1);
    struct Case {
        int16_t items, page, first;
        uint16_t thumbSize, thumbOffset, firstAfter, pageAfter;
    };
    const Case cases[] = {
        {20, 11, 0, 38, 0, 0, 11},
        {20, 11, 9, 38, 32, 9, 11},
        {20, 11, 15, 38, 32, 9, 11},   // first item cut to items - page
        {11, 11, 0, 70, 0, 0, 11},     // a page of all items fills the track
        {5, 11, 3, 70, 0, 0, 5},       // the page is cut to the item count
    };
    for (const Case &c : cases) {
        Widget_ScrollbarConfigure(bar, c.items, c.page, c.first);
        EXPECT_EQ(sb->thumbSize, c.thumbSize) << c.items << " " << c.page << " " << c.first;
        EXPECT_EQ(sb->thumbOffset, c.thumbOffset) << c.items << " " << c.page << " " << c.first;
        EXPECT_EQ(sb->firstItem, c.firstAfter);
        EXPECT_EQ(sb->pageSize, c.pageAfter);
    }

    Widget_ScrollbarConfigure(bar, 20, 11, 9);
    s_callbacks = 0;
    // A negative argument keeps the value already set, yet the call still notifies the owner.
    EXPECT_EQ(Widget_ScrollbarConfigure(bar, -1, -1, -1), 9);
    EXPECT_EQ(s_callbacks, 2);
    EXPECT_EQ(sb->itemCount, 20);
    EXPECT_EQ(sb->firstItem, 9);

    // A smaller list keeps the first item within it.
    Widget_ScrollbarConfigure(bar, 12, -1, -1);
    // With 12 items and the page still 11, the highest first item is 1, so 9 is cut to it.
    EXPECT_EQ(sb->firstItem, 1);
    EXPECT_LE(sb->thumbOffset + sb->thumbSize, 70);

    EXPECT_EQ(Widget_ScrollbarConfigure(nullptr, 1, 1, 1), -1);
    EXPECT_EQ(Widget_ScrollbarGetPosition(nullptr), -1);
    EXPECT_EQ(Widget_ScrollbarGetPosition(bar), 1);
}

TEST_F(ScrollBars, PaintingDrawsTrackAndThumbAndCallsTheOwner)
{
    Screen_FillCanary(0, 0xEE);
    Widget_ScrollbarConfigure(bar, 20, 11, 9);   // thumb 38 at 32
    // The canary 0xEE left of x 100 shows that nothing is drawn outside the bar. The thumb covers
    // y 53 to 90, so the dumps below straddle its first row, its last row and the frame at y 91.
    EXPECT_EQ(Screen_Dump(0, 99, 20, 3, 1), "EE 0C 0C\n");
    EXPECT_EQ(Screen_Dump(0, 100, 52, 2, 2), "0C 0C\n0C 0F\n");
    EXPECT_EQ(Screen_Dump(0, 106, 90, 2, 2), "0F 0C\n0C 0C\n");
    EXPECT_EQ(Screen_Dump(0, 100, 91, 1, 2), "0C\nEE\n");
}

TEST_F(ScrollBars, PressesBesideTheThumbPageByOnePage)
{
    Widget_ScrollbarConfigure(bar, 40, 10, 20);   // thumb 17 at 35: y 56..72
    Step(bar, 103, 22, 65);
    EXPECT_EQ(sb->firstItem, 10);                 // one page up, not to the pressed point
    Step(bar, 103, 22, 65 | 0x800);
    Step(bar, 103, 88, 65);
    EXPECT_EQ(sb->firstItem, 20);
    Step(bar, 103, 88, 65 | 0x800);
    EXPECT_EQ(sb->dragging, 0);

    // When one page holds all items there is nothing to scroll, whether the press falls above,
    // below or on the thumb.
    Widget_ScrollbarConfigure(bar, 5, 5, 0);
    for (int y : {22, 88, 50}) {
        Step(bar, 103, y, 65);
        Step(bar, 103, y + 5);
        Step(bar, 103, y, 65 | 0x800);
        EXPECT_EQ(sb->firstItem, 0) << y;
    }
}

TEST_F(ScrollBars, DraggingTheThumbScrollsAndGoesOnOutsideTheBar)
{
    Widget_ScrollbarConfigure(bar, 40, 10, 0);    // thumb 17 at 0: y 21..37
    Step(bar, 103, 25, 65);
    EXPECT_EQ(sb->dragging, 1);
    // The grip is the distance from the thumb's top edge, 25 - 21 = 4, and is kept so that the
    // thumb does not jump under the pointer.
    EXPECT_EQ(sb->gripOffset, 4);
    s_callbacks = 0;
    Step(bar, 103, 45);                            // offset 45 - 4 - 20 - 1 = 20
    EXPECT_EQ(sb->thumbOffset, 20);
    EXPECT_EQ(sb->firstItem, 30 * 20 / 53);
    EXPECT_EQ(s_callbacks, 1);
    Step(bar, 250, 190);                           // far outside: the drag goes on
    // The thumb's travel is 70 - 17 = 53, and a pointer beyond it is held at that limit, which is
    // the last first item, 40 - 10 = 30.
    EXPECT_EQ(sb->thumbOffset, 53);
    EXPECT_EQ(sb->firstItem, 30);
    // The offset works out as 0 - 4 - 20 - 1 = -25, which must be cut to 0 before it is treated as
    // unsigned.
    Step(bar, 250, 0);                             // above the bar: no wrap to the end
    EXPECT_EQ(sb->thumbOffset, 0);
    EXPECT_EQ(sb->firstItem, 0);
    int before = s_callbacks;
    Step(bar, 250, 0);
    EXPECT_EQ(s_callbacks, before);                // no move, no repaint
    Step(bar, 250, 60, 65 | 0x800);
    EXPECT_EQ(sb->dragging, 0);
    // After the release a move across the track no longer scrolls.
    Step(bar, 103, 60);
    EXPECT_EQ(sb->firstItem, 0);
}

TEST_F(ScrollBars, ArrowsStepByOneAndStopAtBothEnds)
{
    SpriteImage arrow;
    arrow.width = 8;
    arrow.rows = 5;
    arrow.pixels = Bytes(40, 3);
    ASSERT_EQ(Sprites_AddFromBytes("arrows.shp", Shp_Write({arrow, arrow})), 2);
    Widget *up = Widget_CreateScrollArrow(21, 0, 120, 20, Sprites_Get(0), Sprites_Get(1), bar, false);
    Widget *down = Widget_CreateScrollArrow(22, 0, 120, 90, Sprites_Get(0), Sprites_Get(1), bar, true);
    EXPECT_EQ(up->width, 8);
    EXPECT_EQ(up->height, 5);
    // Arrows and bar share one ScrollBar record, which is how a click on an arrow moves the bar.
    EXPECT_EQ(up->data, bar->data);
    Widget *list = Widget_ListAppend(Widget_ListAppend(Widget_ListAppend(nullptr, bar), up), down);
    // Four items with a page of 2 allow first items 0 to 2, so one click down reaches the end and
    // the next has to stay there.
    Widget_ScrollbarConfigure(bar, 4, 2, 1);

    auto click = [&](int y) {
        Step(list, 122, y, 65);
        Step(list, 122, y, 65 | 0x800);
    };
    click(92);
    EXPECT_EQ(sb->firstItem, 2);
    click(92);
    EXPECT_EQ(sb->firstItem, 2);
    click(22);
    click(22);
    EXPECT_EQ(sb->firstItem, 0);
    click(22);
    EXPECT_EQ(sb->firstItem, 0);
    Step(list, 122, 92, 66);                         // the right button steps as well
    EXPECT_EQ(sb->firstItem, 1);
    Step(list, 122, 92, 66 | 0x800);
    Step(list, 140, 92, 65);                         // beside the picture: not hit
    Step(list, 140, 92, 65 | 0x800);
    EXPECT_EQ(sb->firstItem, 1);
    // Only the arrow widgets are freed here; the shared record goes with the bar in TearDown.
    free(up);
    free(down);
}
