/*
 * Tests the message box and the hints shown through it: what closes them, what they return, and
 * how text and sprite are laid out. MessageBox_Show blocks, so the closing input is scripted
 * beforehand, and the picture is caught from a timer: Snapshot copies screen 0 into s_seen at one
 * tick, and Seen reads it after the box is gone. Hints adds the string table, options and seen
 * masks that Hint_Show works with.
 */
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/messagebox.h"
#include "gui/sprites.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> s_seen;      // screen 0 as the box showed it
uint32_t s_snapshotTick;

void Snapshot()
{
    if (InputScript_Ticks() != s_snapshotTick) return;
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    s_seen.assign(screen, screen + 64000);
}

struct MessageBox : testing::Test {
    Font *font = nullptr;
    void SetUp() override
    {
        Input_ClearKeyMap();   // as at start-up: no key held, nothing queued
        Input_Flush();
        ASSERT_TRUE(TestScreens_Init());
        Window_Select(0);   // as start-up leaves it
        Screen_FillCanary(0, 0xEE);
        // Glyphs are solid blocks 8 rows high and 4 pixels wide, so a test can probe any pixel of
        // a letter for the text colour.
        font = Fnt_UseSolid(8, 4);
        ASSERT_NE(font, nullptr);
        s_seen.clear();
        // Five ticks before the closing key at 40 in the tests that take a snapshot, so the box is
        // still up.
        s_snapshotTick = 35;
    }
    void TearDown() override
    {
        InputScript_Stop();
        Timer_Remove(Snapshot);
        // Cleared before the font is freed so that the global does not keep pointing at it.
        g_mainFont = nullptr;
        Font_Free(font);
        Sprites_FreeAll();
        GFX_FreeScreens();
    }
    // Sprite 0: 8 by 8 of colour 0x21.
    static void AddPicture()
    {
        SpriteImage image;
        image.width = 8;
        image.rows = 8;
        image.pixels = Bytes(64, 0x21);
        ASSERT_EQ(Sprites_AddFromBytes("pic.shp", Shp_Write({image})), 1);
    }
    // at() throws if no snapshot was taken, instead of reading outside the vector.
    static uint8_t Seen(int x, int y) { return s_seen.at(static_cast<size_t>(y) * 320 + x); }
};

std::string Lines(int n)
{
    std::string text;
    for (int i = 0; i < n; i++) text += "line\r";
    return text;
}

}  // namespace

TEST_F(MessageBox, EarlyKeysAreDiscardedAndTheClosingKeyIsReturned)
{
    std::vector<uint8_t> before(GFX_GetScreenBuffer(0), GFX_GetScreenBuffer(0) + 64000);
    // Key 19 at tick 5 comes too early and is dropped; key 31 at tick 40 closes the box and comes
    // back as 'a'.
    InputScript_Start({{5, 19, 0, 0}, {5, 19 | 0x800, 0, 0}, {40, 31, 0, 0}});
    EXPECT_EQ(MessageBox_Show("%s", 0xFFFF, "Hello"), 'a');
    EXPECT_GE(InputScript_Ticks(), 40u);
    EXPECT_EQ(std::memcmp(before.data(), GFX_GetScreenBuffer(0), 64000), 0);   // the display comes back

    // Widgets holding a press are told it ended.
    ASSERT_TRUE(Input_IsInputAvailable());
    EXPECT_EQ(Input_Wait(), 65 | 0x800);
    EXPECT_FALSE(Input_IsInputAvailable());
    EXPECT_EQ(g_curWindowIndex, 0);
    EXPECT_TRUE(GFX_IsSelectedScreen(0));
}

TEST_F(MessageBox, ClicksCloseItAs198And199)
{
    // The first box ends on the press at 40. The release at 80 falls in the second box and must
    // not close it; the press of 66 at 90 does.
    InputScript_Start({{40, 65, 100, 100}, {80, 65 | 0x800, 100, 100}, {90, 66, 10, 10}});
    EXPECT_EQ(MessageBox_Show("%s", 0xFFFF, "x"), 198);
    Input_Flush();
    EXPECT_EQ(MessageBox_Show("%s", 0xFFFF, "x"), 199);
}

TEST_F(MessageBox, HeightFollowsTheLinesAndNeverLeavesTheScreen)
{
    AddPicture();

    struct Case {
        std::string text;
        uint16_t sprite;
        uint16_t height;
    };
    // The single line beside a sprite still gets the height of three, 42. Forty lines are cut to
    // 13: 75 + 13 * 8 + 18 = 197 fits in 200 rows, while a fourteenth would reach 205.
    const Case cases[] = {
        {"One line", 0, 3 * 8 + 18},
        {"a\rb\rc\rd\re", 0xFFFF, 5 * 8 + 18},
        {Lines(40), 0xFFFF, 13 * 8 + 18},   // at most the rows below y 75
    };
    uint32_t tick = 40;
    for (const Case &c : cases) {
        InputScript_Start({{tick, 31, 0, 0}, {tick, 31 | 0x800, 0, 0}});
        // Cleared so that the bottom edge checked below belongs to this case's box alone.
        GFX_ClearDirty(0);
        MessageBox_Show("%s", c.sprite, c.text.c_str());
        EXPECT_EQ(g_windows[1].height, c.height) << c.text.substr(0, 10);
        EXPECT_EQ(g_windows[1].x, 1);
        EXPECT_EQ(g_windows[1].y, 75);
        EXPECT_EQ(g_windows[1].width, 29);
        EXPECT_LE(GFX_PeekDirtyRect(0)[3], 200);
        InputScript_Stop();
        Input_Flush();
    }
}

TEST_F(MessageBox, TextWithPercentSignsIsShownAsItStands)
{
    Timer_Add(Snapshot, 16666, 0);
    InputScript_Start({{40, 31, 0, 0}});
    MessageBox_Show("%s", 0xFFFF, "a%db%s");
    ASSERT_FALSE(s_seen.empty());
    // Six glyphs from x 16, each advancing 3 (style 0x20), 4 wide.
    EXPECT_EQ(Seen(16, 83), 15);
    // The sixth glyph starts at 31 and covers 31 to 34, so 35 is the first pixel past the text.
    EXPECT_EQ(Seen(16 + 5 * 3 + 3, 83), 15);
    EXPECT_EQ(Seen(16 + 5 * 3 + 4, 83), g_borderStyles[3][0]);   // the frame's fill
}

TEST_F(MessageBox, SpriteIsDrawnBesideTheText)
{
    AddPicture();
    Timer_Add(Snapshot, 16666, 0);
    InputScript_Start({{40, 31, 0, 0}});
    MessageBox_Show("%s", 0, "text");
    ASSERT_FALSE(s_seen.empty());
    // The last column of the sprite, which starts at x 8 and is 8 wide.
    EXPECT_EQ(Seen(8 + 7, 75 + 8), 0x21);
    EXPECT_EQ(Seen(8 + 6 * 8, 83), 15);   // the text area starts 5 columns in
}

struct Hints : MessageBox {
    void SetUp() override
    {
        MessageBox::SetUp();
        std::vector<std::string> texts;
        for (int i = 0; i < 400; i++) texts.push_back("hint " + std::to_string(i));
        String_LoadTable(StringFile_Build(texts), false, 0, -1);
        // Hint_Show needs this mode, hints switched on and the debug game off; the last test
        // breaks these one at a time.
        g_selectionType = 4;
        g_gameOptions.hintsOn = 1;
        g_debugGame = 0;
        g_hintsSeenMessage = g_hintsSeenOther = 0;
    }
    void TearDown() override
    {
        String_Uninit();
        MessageBox::TearDown();
    }
};

TEST_F(Hints, EachHintShowsOnce)
{
    // There is one key for each hint expected to show, 345 at tick 40 and 10 at tick 100. The
    // calls that return 0 must not wait for input.
    InputScript_Start({{40, 31, 0, 0}, {40, 31 | 0x800, 0, 0}, {100, 31, 0, 0}, {100, 31 | 0x800, 0, 0}});
    EXPECT_EQ(Hint_Show(345, 0xFFFF), 'a');
    EXPECT_EQ(g_hintsSeenMessage, 1u << 5);
    EXPECT_EQ(Hint_Show(345, 0xFFFF), 0);
    // Ids 10 and 42 share bit 22 of the other mask: only the first shows.
    EXPECT_EQ(Hint_Show(10, 0xFFFF), 'a');
    EXPECT_EQ(g_hintsSeenOther, 1u << 22);
    // 42 is 32 more than 10, and a mask of 32 bits comes round to the same bit.
    EXPECT_EQ(Hint_Show(42, 0xFFFF), 0);
    EXPECT_EQ(Hint_Show(0, 0xFFFF), 0);
}

TEST_F(Hints, NothingIsShownOrMarkedWhenHintsCannotShow)
{
    InputScript_Start({}, 10);   // a box would wait past the limit
    g_gameOptions.hintsOn = 0;
    EXPECT_EQ(Hint_Show(345, 0xFFFF), 0);
    g_gameOptions.hintsOn = 1;
    g_selectionType = 0;
    EXPECT_EQ(Hint_Show(345, 0xFFFF), 0);
    g_selectionType = 4;
    g_debugGame = 1;
    EXPECT_EQ(Hint_Show(345, 0xFFFF), 0);
    // A hint that was held back must stay unmarked, or it could not show once hints are allowed
    // again.
    EXPECT_EQ(g_hintsSeenMessage, 0u);
    EXPECT_EQ(g_hintsSeenOther, 0u);
}
