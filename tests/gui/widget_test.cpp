/*
 * Drives widget lists by setting a pointer position, feeding in at most one input code and running
 * one pass of Widget_ProcessInput, then checks the returned code, the widget's state bits, the
 * click counters and the pixels drawn. The widgets built by the fixture share one click procedure,
 * which records its calls in file-level counters that SetUp clears before each test. Steps within
 * a test build on each other, because the pressed look, the captured widget and the last list
 * processed carry over from one pass to the next. The last two tests need no fixture: one checks a
 * character-to-key mapping, the other the selection and clearing of windows.
 */
#include "frame/input.h"
#include "frame/mouse.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "tools/test_screens.h"
#include "tools/gfx_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Calls {
    int count = 0;
    uint8_t lastEvent = 0;
};
Calls s_calls[4];
// What CountClick returns. With false a fired widget's code, 0x8000 plus its index, comes back
// from Widget_ProcessInput; with true the scan ends there and the result is 0.
bool s_clickResult = false;
int s_paints = 0;

bool CountClick(Widget *w)
{
    // The mask keeps the index inside the four slots, so indices 5 and 9 share slot 1 with index
    // 1.
    Calls &c = s_calls[w->index & 3];
    c.count++;
    c.lastEvent = w->lastEvent;
    return s_clickResult;
}

void CountPaint(Widget *) { s_paints++; }

struct Widgets : testing::Test {
    // The widgets that TearDown frees. Make adds its own; a widget from Widget_Create or
    // Widget_BuildList must be added by the test.
    std::vector<Widget *> owned;
    void SetUp() override
    {
        Input_ClearKeyMap();   // as at start-up: no key held, nothing queued
        Input_Flush();
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(0, 0xEE);
        // The pointer in the corner: a cursor shape that an earlier screen set
        // is drawn where the last test left it.
        g_mouseX = g_mouseY = 0;
        // While this is nonzero widgets take no pointer events, so it has to be 0 for the clicks
        // below to arrive.
        g_cursorDisabled = 0;
        for (Calls &c : s_calls) c = {};
        s_clickResult = false;
        s_paints = 0;
    }
    void TearDown() override
    {
        for (Widget *w : owned) {
            Widget_Forget(w);   // as the screens do before they free a widget
            free(w);
        }
        Sprites_FreeAll();
        g_cursorDisabled = 1;
        GFX_FreeScreens();
    }
    // A widget of the given flags at (x, y) in window 0, 16 by 16, counting its clicks.
    Widget *Make(uint16_t index, uint16_t flags, int16_t x = 10, int16_t y = 10)
    {
        // The -1 stands where a sprite number would go. Without a sprite there is no picture to
        // take a size from, so width and height are set by hand.
        Widget *w = Widget_Create(index, 0, x, y, -1, 0);
        w->width = 16;
        w->height = 16;
        w->flags = flags;
        w->clickProc = CountClick;
        owned.push_back(w);
        return w;
    }
    // One pass of the input loop. The pointer is placed and the code queued before the list is
    // processed, so both are seen in the same pass; code 0 means an idle pass in which nothing new
    // is pressed or released.
    static uint16_t Step(Widget *list, int x, int y, uint16_t code = 0)
    {
        g_mouseX = static_cast<uint16_t>(x);
        g_mouseY = static_cast<uint16_t>(y);
        if (code != 0) Input_HandleInput(code);
        return Widget_ProcessInput(list);
    }
    // Both bits of 0x06 must be set; one of them alone does not count as pressed.
    static bool Pressed(const Widget *w) { return (w->state & 0x06) == 0x06; }
    static bool Selected(const Widget *w) { return (w->state & 0x01) != 0; }
};

// A release is the code of its press with 0x800 added, for the mouse button as for keys.
constexpr uint16_t PRESS = 65, RELEASE = 65 | 0x800;

}  // namespace

TEST_F(Widgets, CreatedButtonShowsPressUntilReleaseAndFiresOnReleaseOverItself)
{
    Widget *w = Make(1, 0x4445);
    EXPECT_EQ(Step(w, 12, 12, PRESS), 65);   // the press is not consumed
    EXPECT_TRUE(Pressed(w));
    EXPECT_FALSE(Selected(w));
    EXPECT_EQ(Step(w, 12, 12), 0);
    EXPECT_TRUE(Pressed(w));
    // The result is 0x8000 plus the index of the widget that fired, here 1.
    EXPECT_EQ(Step(w, 12, 12, RELEASE), 0x8001);
    EXPECT_TRUE(Selected(w));
    EXPECT_FALSE(Pressed(w));
    EXPECT_EQ(s_calls[1].count, 1);
    EXPECT_EQ(s_calls[1].lastEvent & 0x04, 0x04);

    // Press, move off, release elsewhere: nothing fires, the pressed look clears.
    EXPECT_EQ(Step(w, 12, 12, PRESS), 65);
    EXPECT_EQ(Step(w, 100, 100), 0);
    EXPECT_FALSE(Pressed(w));
    EXPECT_EQ(Step(w, 100, 100, RELEASE), RELEASE);
    EXPECT_EQ(s_calls[1].count, 1);
    // Still selected from the first click: the abandoned press neither fires nor changes the
    // selection.
    EXPECT_TRUE(Selected(w));
    EXPECT_FALSE(Pressed(w));
}

TEST_F(Widgets, ButtonWithoutPressLookShowsHover)
{
    // These flags have bit 0x02 where 0x4445 has 0x04. The pointer alone then gives the pressed
    // look, with no input code and no call of the procedure.
    Widget *w = Make(1, 0x4443);
    Step(w, 12, 12);
    EXPECT_TRUE(Pressed(w));
    Step(w, 40, 40);
    EXPECT_FALSE(Pressed(w));
    EXPECT_EQ(s_calls[1].count, 0);
}

TEST_F(Widgets, MapAreaFiresOnEveryIdleCallAndTheFirstEndsTheScan)
{
    s_clickResult = true;
    Widget *list = Widget_ListInsertSorted(nullptr, Make(2, 0x4F00));
    // Both widgets cover the same square. Sorting puts index 1 at the head although it was made
    // last, so it is asked first and its true result keeps index 2 from firing.
    list = Widget_ListInsertSorted(list, Make(1, 0x4F00));
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(Step(list, 12, 12), 0);
        EXPECT_EQ(s_calls[1].count, i);
    }
    EXPECT_EQ(s_calls[2].count, 0);
    Step(list, 100, 100);
    EXPECT_EQ(s_calls[1].count, 3);

    // A right press reaches it through the left idle trigger, with the right
    // press bit in lastEvent; the press is consumed.
    EXPECT_EQ(Step(list, 12, 12, 66), 0);
    EXPECT_EQ(s_calls[1].count, 4);
    EXPECT_EQ(s_calls[1].lastEvent & 0x10, 0x10);
    EXPECT_EQ(s_calls[1].lastEvent & 0x08, 0x08);
}

TEST_F(Widgets, CapturingWidgetKeepsFiringHeldOutsideUntilRelease)
{
    Widget *other = Make(2, 0x4F00, 60, 60);
    // Bit 0x40 is the only difference from the flags of the other widget, and it is what makes
    // this one capture the pointer.
    Widget *w = Make(1, 0x4F40);
    Widget *list = Widget_ListAppend(Widget_ListAppend(nullptr, w), other);
    Step(list, 12, 12, PRESS);
    // The press may fire more than once, so the count is taken here and only the growth is
    // checked: one call for each of the two held passes that follow.
    int afterPress = s_calls[1].count;
    EXPECT_GE(afterPress, 1);
    Step(list, 62, 62);   // over the other widget, still held
    Step(list, 150, 150);
    EXPECT_EQ(s_calls[1].count, afterPress + 2);
    EXPECT_EQ(s_calls[1].lastEvent & 0x02, 0x02);
    EXPECT_EQ(s_calls[2].count, 0);   // the scan ends at the captured widget
    Step(list, 150, 150, RELEASE);
    // The release may fire the procedure too, so the count is read after it; the idle pass that
    // follows must add nothing.
    int afterRelease = s_calls[1].count;
    Step(list, 150, 150);
    EXPECT_EQ(s_calls[1].count, afterRelease);
}

TEST_F(Widgets, ScrollBarFlagsFirePressAndHeldInOneCall)
{
    Widget *w = Make(1, 0x0740);
    EXPECT_EQ(Step(w, 12, 12, PRESS), 0x8001);
    EXPECT_EQ(s_calls[1].count, 1);
    // Bit 0x01 is the press and 0x02 the held button; both arrive in the single call counted
    // above.
    EXPECT_EQ(s_calls[1].lastEvent & 0x03, 0x03);
}

TEST_F(Widgets, ShortcutKeysFireWithThePointerElsewhere)
{
    Widget *first = Make(1, 0x4445);
    first->shortcutKey = first->shortcutKey2 = 19;
    Widget *second = Make(2, 0x4445, 40, 40);
    second->shortcutKey = 24;
    second->shortcutKey2 = 110;
    Widget *list = Widget_ListAppend(Widget_ListAppend(nullptr, first), second);
    EXPECT_EQ(Step(list, 200, 150, 19), 0x8001);
    EXPECT_EQ(s_calls[1].count, 1);
    EXPECT_EQ(Step(list, 200, 150, 110), 0x8002);   // the second key
    EXPECT_EQ(s_calls[2].count, 1);
    EXPECT_EQ(Step(list, 200, 150, 30), 30);        // no widget's key: returned
    // A key release never fires a shortcut (queued only while recording).
    Input_SetFlags(INPUT_FLAG_QUEUE_RELEASES);
    EXPECT_EQ(Step(list, 200, 150, 19 | 0x800), 19 | 0x800);
    EXPECT_EQ(s_calls[1].count, 1);
    Input_ClearFlags(INPUT_FLAG_QUEUE_RELEASES);

    // Only the first matching widget takes the key.
    Widget *twin = Make(3, 0x4445, 80, 80);
    twin->shortcutKey = twin->shortcutKey2 = 19;
    Widget_ListAppend(list, twin);
    // The append changed the list, which the next pass answers with a repaint and a dropped
    // capture. This idle pass takes that up before the key is sent.
    Step(list, 200, 150);
    EXPECT_EQ(Step(list, 200, 150, 19), 0x8001);
    EXPECT_EQ(s_calls[3].count, 0);
}

TEST_F(Widgets, HiddenWidgetsAndDisabledCursorTakeNoEvent)
{
    Widget *w = Make(1, 0x4445);
    w->flags |= WIDGET_HIDDEN;
    Step(w, 12, 12, PRESS);
    // The release is the telling step: a press comes back unconsumed even from a working button,
    // but a release that fired would return 0x8001.
    EXPECT_EQ(Step(w, 12, 12, RELEASE), RELEASE);
    EXPECT_EQ(s_calls[1].count, 0);

    w->flags &= ~WIDGET_HIDDEN;
    g_cursorDisabled = 1;
    EXPECT_EQ(Step(w, 12, 12, PRESS), PRESS);
    EXPECT_EQ(Step(w, 12, 12, RELEASE), RELEASE);
    EXPECT_EQ(s_calls[1].count, 0);
}

TEST_F(Widgets, HitTestReachesOnePixelPastTheFarEdgesAndNegativePositionsCountFromTheOtherSide)
{
    // With hover flags the pressed look shows a hit without a click. A width of 16 at x 0 covers 0
    // to 16 inclusive, so 17 is the first miss.
    Widget *w = Make(1, 0x4443, 0, 0);
    for (int px : {0, 16}) {
        Step(w, px, 16);
        EXPECT_TRUE(Pressed(w)) << px;
    }
    Step(w, 17, 5);
    EXPECT_FALSE(Pressed(w));

    // Measured back from the far edges of window 0: 320 - 40 = 280 and 200 - 20 = 180.
    w->x = -40;
    w->y = -20;
    WidgetRect r = Widget_GetRect(w);
    EXPECT_EQ(r.left, 280);
    EXPECT_EQ(r.top, 180);
    w->windowIndex = 7;   // x 8, y 21, width 304, height 14
    r = Widget_GetRect(w);
    EXPECT_EQ(r.left, 8 + 304 - 40);
    // The result is 15, above the window's own top of 21: a negative position larger than the
    // window's height is not clamped.
    EXPECT_EQ(r.top, 21 + 14 - 20);
}

TEST_F(Widgets, ListsSortRepaintOnHandoverAndFindTheHeadForIndexZero)
{
    Widget *a = Make(5, 0x4445), *b = Make(3, 0x4445), *c = Make(4, 0x4445), *d = Make(9, 0x4445);
    Widget *list = nullptr;
    for (Widget *w : {a, b, c, d}) list = Widget_ListInsertSorted(list, w);
    std::vector<uint16_t> order;
    for (Widget *w = list; w != nullptr; w = Widget_ListNext(w)) order.push_back(w->index);
    EXPECT_EQ(order, (std::vector<uint16_t>{3, 4, 5, 9}));
    // Index 0 returns the head whatever its own index is, here 3.
    EXPECT_EQ(Widget_FindByIndex(list, 0), list);
    EXPECT_EQ(Widget_FindByIndex(list, 5), a);
    EXPECT_EQ(Widget_FindByIndex(list, 7), nullptr);
    EXPECT_EQ(Widget_FindByIndex(nullptr, 3), nullptr);
    EXPECT_EQ(Widget_ListAppend(list, nullptr), list);

    for (Widget *w : {a, b, c, d}) {
        // Draw mode 4 calls the procedure in drawParamNormal, so each paint of a widget adds one
        // to s_paints.
        w->drawModeNormal = 4;
        w->drawParamNormal.proc = CountPaint;
    }
    Widget *other = Make(1, 0x4445);
    other->drawModeNormal = 4;
    other->drawParamNormal.proc = CountPaint;

    Step(list, 300, 190);
    EXPECT_EQ(s_paints, 4);
    Step(list, 300, 190);
    EXPECT_EQ(s_paints, 4);   // the same list again: no repaint
    Step(other, 300, 190);
    EXPECT_EQ(s_paints, 5);

    // Appending to the same list drops the capture and repaints it.
    Step(list, 12, 12, PRESS);
    Widget_ListAppend(list, other);
    // The press pass repaints as well, since it hands over from the other list, so the count is
    // taken after it. The next pass must add 5: the four old widgets and the appended one.
    int before = s_paints;
    EXPECT_EQ(Step(list, 12, 12, RELEASE), RELEASE);
    EXPECT_EQ(s_paints, before + 5);
    EXPECT_EQ(s_calls[1].count, 0);
}

TEST_F(Widgets, TemplatesBuildASortedListWithTheirFlagsAndSizes)
{
    // The row with index -1 ends the table. The rows stand in descending order, so finding index 2
    // at the head proves the sort.
    const WidgetTemplate rows[] = {
        {7, CountClick, 19, 0x4F00, -1, 4, 5, 30, 40, 0},
        {2, nullptr, 0, 0x4445, -1, 1, 2, 3, 4, 0},
        {-1, nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    Widget *list = Widget_BuildList(rows);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->index, 2);
    ASSERT_NE(list->next, nullptr);
    Widget *w = list->next;
    EXPECT_EQ(w->flags, 0x4F00);
    EXPECT_EQ(w->width, 30);
    EXPECT_EQ(w->height, 40);
    EXPECT_EQ(w->shortcutKey, 19);
    EXPECT_EQ(w->clickProc, CountClick);
    // TearDown walks this vector and not the chain, so each widget of the list needs its own
    // entry.
    owned.push_back(list->next);
    owned.push_back(list);
}

TEST_F(Widgets, DrawModesOnTheDisplay)
{
    SpriteImage image;
    image.width = 2;
    image.rows = 2;
    // 0x92 lies in the house colour range, which moves up by 0x10 per house: for house 2 it is
    // drawn as 0x92 + 0x20 = 0xB2.
    image.pixels = Bytes(4, 0x92);
    ASSERT_EQ(Sprites_AddFromBytes("test.shp", Shp_Write({image, image})), 2);
    Draw_BuildHouseRemap(2);

    Widget *s = Widget_Create(1, 0, 20, 30, 0, 0);
    owned.push_back(s);
    // The size comes from the sprite, unlike the widgets of Make.
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->height, 2);
    Widget_Paint(s);
    EXPECT_EQ(Screen_Dump(0, 20, 30, 3, 2), "B2 B2 EE\nB2 B2 EE\n");

    Widget *box = Make(2, 0x4445, 40, 40);
    box->width = 4;
    box->height = 3;
    // Mode 5 draws only the outline in fgNormal; the canary 0xEE inside must survive.
    box->drawModeNormal = 5;
    box->fgNormal = 0x0F;
    Widget_Paint(box);
    EXPECT_EQ(Screen_Dump(0, 40, 40, 4, 3), "0F 0F 0F 0F\n0F EE EE 0F\n0F 0F 0F 0F\n");
    // Mode 6 works on the pixels already there: 0xEE xor 0x0F gives 0xE1.
    box->drawModeNormal = 6;
    Widget_Paint(box);
    EXPECT_EQ(Screen_Dump(0, 41, 41, 2, 1), "E1 E1\n");

    // Hidden without greyWhenHidden: the old picture stays.
    s->x = 60;
    Widget_Paint(s);
    Widget_Hide(s);
    EXPECT_EQ(Screen_Dump(0, 60, 30, 2, 2), "B2 B2\nB2 B2\n");
    // With it: the plain sprite under a checkerboard of colour 12.
    Widget_Show(s);
    s->flags |= WIDGET_GREY_WHEN_HIDDEN;
    s->x = 80;
    Widget_Hide(s);
    std::string grey = Screen_Dump(0, 80, 30, 2, 2);
    // Which pixels of the checkerboard are covered is left open; only the mix of 0x92 and 0x0C is
    // required, and no house colour 0xB2.
    EXPECT_NE(grey.find("92"), std::string::npos) << grey;
    EXPECT_NE(grey.find("0C"), std::string::npos) << grey;
    EXPECT_EQ(grey.find("B2"), std::string::npos) << grey;

    // A sprite widget is clipped to its window: window 7 ends at x 311.
    Widget *clipped = Widget_Create(4, 0, -1, 2, 0, 0);
    owned.push_back(clipped);
    clipped->windowIndex = 7;
    // The left edge is 8 + 304 - 1 = 311 and the top 21 + 2 = 23, so only the first of the
    // sprite's two columns fits and x 312 stays untouched.
    Widget_Paint(clipped);
    EXPECT_EQ(Screen_Dump(0, 310, 23, 3, 1), "EE B2 EE\n");

    // Selected and pressed looks choose their own parameters.
    Widget *t = Make(3, 0x4445, 100, 100);
    t->drawModeNormal = t->drawModeSelected = 5;
    t->fgNormal = 1;
    t->fgSelected = 2;
    // The setters paint the widget themselves, so the new colour can be read at once.
    Widget_SetSelected(t, false);
    EXPECT_EQ(Screen_Dump(0, 100, 100, 1, 1), "02\n");
    Widget_SetNormal(t, false);
    EXPECT_EQ(Screen_Dump(0, 100, 100, 1, 1), "01\n");
}

TEST_F(Widgets, SelectionCallsTheProcedureOnlyWhenAsked)
{
    s_clickResult = true;
    Widget *w = Make(1, 0x4445);
    // False here means only that no procedure was asked; the state still changes. With true as
    // second argument the procedure's own result is returned.
    EXPECT_FALSE(Widget_SetSelected(w, false));
    EXPECT_TRUE(Selected(w));
    EXPECT_TRUE(Widget_SetSelected(w, true));
    EXPECT_EQ(s_calls[1].count, 1);
    EXPECT_TRUE(Widget_SetNormal(w, true));
    EXPECT_FALSE(Selected(w));
    w->flags |= WIDGET_HIDDEN;
    // A hidden widget refuses the change: no call, no new state.
    EXPECT_FALSE(Widget_SetSelected(w, true));
    EXPECT_FALSE(Selected(w));
    EXPECT_EQ(s_calls[1].count, 2);
    Widget_SetSelected(nullptr, true);
    Widget_Paint(nullptr);
    Widget_Hide(nullptr);
}

TEST(WidgetKeys, CharactersToKeyNumbers)
{
    // Characters typed with and without shift share a key, as ')' and '0' do. A code that belongs
    // to no key gives 0.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {'L', 39}, {'l', 39}, {'0', 11}, {')', 11}, {'?', 65}, {27, 110}, {'1', 2}, {'9', 10},
        {'A', 31}, {'z', 46}, {' ', 61}, {143, 121}, {152, 112}, {197, 112}, {198, 65}, {200, 67},
        {205, 72}, {206, 0}, {210, 0}, {178, 0}, {0, 0},
    };
    for (auto [c, key] : cases) EXPECT_EQ(Widget_KeyForChar(c), key) << c;
}

TEST(Windows, SelectCopiesTheRowAndClearFillsIt)
{
    ASSERT_TRUE(TestScreens_Init());
    Screen_FillCanary(0, 0xEE);
    Window_Select(0);   // as start-up leaves it
    // Window_Select returns the window that was selected before, which is why window 0 is selected
    // first.
    EXPECT_EQ(Window_Select(7), 0);
    EXPECT_EQ(Window_SelectAndClear(3), 7);
    // The x position counts in steps of 8 pixels: 32 * 8 = 256. In the dump below only its last
    // pixel, (256, 136), lies in the window and takes the fill colour.
    EXPECT_EQ(g_curWindowX, 32);
    EXPECT_EQ(g_curWindowHeight, 64);
    EXPECT_EQ(Screen_Dump(0, 255, 135, 2, 2), "EE EE\nEE 0C\n");
    EXPECT_EQ(Screen_Dump(0, 319, 199, 1, 1), "0C\n");
    EXPECT_EQ(Window_Select(22), 3);   // no such row: nothing changes
    EXPECT_EQ(g_curWindowIndex, 3);
    // There is no fixture here, so the test releases the screens itself.
    GFX_FreeScreens();
}
