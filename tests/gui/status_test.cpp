#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/status.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StatusLineTest : testing::Test {
    Font *font = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(0, 0xEE);
        font = Fnt_UseSolid(8, 4);
        ASSERT_NE(font, nullptr);
        g_timerGUI += 1000;   // the interface clock only grows
        Status_PostMessage(nullptr, -1);   // as the world reset clears it
        g_statusRedraw = 1;
    }
    void TearDown() override
    {
        g_mainFont = nullptr;
        Font_Free(font);
        GFX_FreeScreens();
    }
    static const StatusSlot &Slot(int i) { return Status_Peek()->slots[i]; }
    static std::string Shown() { return Slot(SLOT_SHOWN).text; }
    static std::string Next() { return Slot(SLOT_NEXT).text; }
    static std::string Pending() { return Slot(SLOT_PENDING).text; }
    // The playing pass: one empty post per tick; returns the ticks until the
    // shown text became `text` (or the limit).
    static uint32_t TicksUntilShown(const std::string &text, uint32_t limit = 2000)
    {
        for (uint32_t t = 0; t < limit; t++) {
            Status_PostMessage(nullptr, 0);
            if (Shown() == text && !Status_Peek()->scrolling) return t;
            g_timerGUI++;
        }
        return limit;
    }
};

}  // namespace

TEST_F(StatusLineTest, EqualImportanceAboveZeroReplacesAsSoonAsScrolledIn)
{
    Status_PostMessage("%s", 1, "one");
    EXPECT_EQ(Next(), "one");
    EXPECT_TRUE(Status_Peek()->scrolling);
    g_timerGUI++;
    Status_PostMessage("%s", 1, "two");
    EXPECT_EQ(Pending(), "two");
    EXPECT_LT(TicksUntilShown("one"), 15u);
    EXPECT_EQ(Slot(SLOT_SHOWN).importance, 0);
    EXPECT_EQ(Next(), "two");
    EXPECT_EQ(Slot(SLOT_PENDING).importance, -1);
    EXPECT_LT(TicksUntilShown("two"), 15u);   // at once, not after 900 ticks
}

TEST_F(StatusLineTest, ImportanceZeroStaysItsFullTime)
{
    Status_PostMessage("%s", 0, "one");
    Status_PostMessage("%s", 0, "two");
    EXPECT_LT(TicksUntilShown("one"), 15u);
    uint32_t shownAt = g_timerGUI;
    EXPECT_EQ(Next(), "two");
    uint32_t ticks = TicksUntilShown("two");
    EXPECT_GE(g_timerGUI - shownAt, 900u);
    EXPECT_LT(ticks, 915u);

    // Posting the shown text changes nothing.
    Status_PostMessage("%s", 0, "two");
    EXPECT_EQ(Next(), "");
    EXPECT_FALSE(Status_Peek()->scrolling);

    // With nothing waiting an empty line scrolls in after the hold.
    EXPECT_LT(TicksUntilShown(""), 915u);
    EXPECT_EQ(Next(), "");
}

TEST_F(StatusLineTest, MinusOneClearsAndMinusTwoDropsTheWaitingTexts)
{
    Status_PostMessage("%s", 0, "one");
    TicksUntilShown("one");
    Status_PostMessage("%s", 0, "two");
    Status_PostMessage("%s", 0, "three");   // "two" is moved to pending
    EXPECT_EQ(Next(), "three");
    EXPECT_EQ(Pending(), "two");
    // The text offered with -2 competes at importance -2 with the emptied
    // slots (-1), so only the dropping takes effect.
    Status_PostMessage("%s", -2, "four");
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Pending(), "");
    EXPECT_EQ(Shown(), "one");

    Status_PostMessage(nullptr, -1);
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(Slot(i).text, "");
        EXPECT_EQ(Slot(i).importance, -1);
    }
    EXPECT_FALSE(Status_Peek()->scrolling);
    EXPECT_EQ(Status_Peek()->holdUntil, 0u);

    // Texts are cut at 79 characters.
    Status_PostMessage("%s", 0, std::string(100, 'x').c_str());
    EXPECT_EQ(Next(), std::string(79, 'x'));
}

TEST_F(StatusLineTest, ScrolledTextLandsInWindowSeven)
{
    Status_PostMessage("%s", 0, "ab");
    TicksUntilShown("ab");
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    EXPECT_EQ(screen[21 * 320 + 8], 116);        // window 7's background
    EXPECT_EQ(screen[23 * 320 + 8], 12);         // the text, two rows down
    EXPECT_EQ(screen[23 * 320 + 7], 0xEE);       // nothing outside the window
    EXPECT_EQ(screen[35 * 320 + 8], 0xEE);
    EXPECT_EQ(screen[34 * 320 + 311], 116);
}
