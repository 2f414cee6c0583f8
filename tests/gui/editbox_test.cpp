/*
 * Runs EditBox_Run on scripted keys and compares the text left in the caller's buffer and the code
 * it returns. UseFont has to come before Run, since the glyph width decides how much text fits in
 * window 15. Run queues the keys, calls the box and throws away what was not read, so one test can
 * call it several times in a row.
 */
#include "frame/input.h"
#include "gui/editbox.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t CANARY = 0xCC;
constexpr uint16_t ENTER = 43, ESC = 110, BACKSPACE = 15;
constexpr uint16_t KEY_A = 31, KEY_B = 50, KEY_C = 48, SPACE = 61;

struct EditBox : testing::Test {
    Font *font = nullptr;
    void SetUp() override { ASSERT_TRUE(TestScreens_Init()); }
    void TearDown() override
    {
        g_mainFont = nullptr;
        Font_Free(font);
        GFX_FreeScreens();
    }
    // Glyphs `glyphWidth` wide; printed with style 0x20 they advance one less.
    void UseFont(uint8_t glyphWidth)
    {
        g_mainFont = nullptr;
        Font_Free(font);
        font = Fnt_UseSolid(8, glyphWidth);
        ASSERT_NE(font, nullptr);
        Text_Printf(nullptr, 0, 0, 0, 0, 0x20);
    }
    // Each key pressed and let go at tick 1, in order, then `last`.
    static uint16_t Run(char *buffer, uint16_t maxLength, const std::vector<uint16_t> &keys, uint16_t last = ENTER,
                        Widget *widgets = nullptr, EditBoxTickProc tick = nullptr)
    {
        Input_ClearKeyMap();
        InputScript_Start({});
        for (uint16_t key : keys) InputScript_Add({{1, key, 0, 0}, {1, static_cast<uint16_t>(key | 0x800), 0, 0}});
        // `last` is only pressed, not let go; 0 leaves it out where a widget or the tick procedure
        // has to end the box.
        if (last != 0) InputScript_Add({{1, last, 0, 0}});
        uint16_t result = EditBox_Run(buffer, maxLength, 15, widgets, tick, 1);
        InputScript_Stop();
        Input_Flush();
        return result;
    }
};

uint16_t LeaveAt77() { return 77; }

}  // namespace

TEST_F(EditBox, LimitsAndEditingKeys)
{
    struct Case {
        const char *name;
        std::string initial;
        uint8_t glyphWidth;
        uint16_t maxLength;
        std::vector<uint16_t> keys;
        uint16_t last;
        std::string expected;
        uint16_t result;
    };
    const std::vector<uint16_t> many(60, KEY_A);
    std::vector<uint16_t> fullThenBack = many;
    fullThenBack.insert(fullThenBack.end(), {BACKSPACE, KEY_B});
    // Glyphs 4 wide advance 3, so 50 of them take 150 of the 245 pixels and only the length
    // limits; glyphs 11 wide advance 10 and meet the width first. Escape comes back as 107, Enter
    // as its own number.
    const Case cases[] = {
        {"leading blank", "", 4, 50, {SPACE, KEY_A, SPACE, KEY_B}, ENTER, "a b", ENTER},
        {"maximum length", "", 4, 50, many, ENTER, std::string(50, 'a'), ENTER},
        // Window 15 is 256 wide; W = 256 - 1 - 10 = 245: 24 glyphs of 10 fit.
        {"width limit", "", 11, 50, many, ENTER, std::string(24, 'a'), ENTER},
        {"backspace on empty", "", 4, 50, {BACKSPACE, KEY_B}, ENTER, "b", ENTER},
        {"backspace", "", 4, 50, {KEY_A, KEY_B, BACKSPACE, KEY_C}, ENTER, "ac", ENTER},
        {"backspace frees the width", "", 11, 50, fullThenBack, ENTER, std::string(23, 'a') + "b", ENTER},
        {"esc keeps the text", "xy", 4, 50, {KEY_A}, ESC, "xya", 107},
        {"right shift", "", 4, 50, {0x100 | KEY_A, 0x100 | 6}, ENTER, "A%", ENTER},
        {"initial text cut at the width", std::string(40, 'q'), 11, 50, {KEY_A}, ENTER, std::string(24, 'q'), ENTER},
        {"initial text cut at the length", std::string(10, 'q'), 4, 5, {KEY_A}, ENTER, "qqqqq", ENTER},
        {"keypad and function keys give nothing", "", 4, 50, {122, 112, 0x200 | KEY_A}, ENTER, "", ENTER},
    };
    for (const Case &c : cases) {
        UseFont(c.glyphWidth);
        // Room for the text, its zero and 8 guard bytes. With maximum 5 that makes 14; the longer
        // initial text of 10 letters and its zero fill 11, so bytes 11 to 13 must still hold the
        // canary.
        std::vector<uint8_t> buffer(c.maxLength + 1 + 8, CANARY);
        ASSERT_LE(c.initial.size(), buffer.size() - 1);
        std::memcpy(buffer.data(), c.initial.c_str(), c.initial.size() + 1);
        char *text = reinterpret_cast<char *>(buffer.data());
        uint16_t result = Run(text, c.maxLength, c.keys, c.last);
        EXPECT_EQ(std::string(text), c.expected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // Past the buffer's maximum (and past a longer initial text): untouched.
        for (size_t i = std::max<size_t>(c.maxLength, c.initial.size()) + 1; i < buffer.size(); i++) EXPECT_EQ(buffer[i], CANARY) << c.name << " byte " << i;
    }
}

TEST_F(EditBox, RecordedReleasesAreIgnored)
{
    UseFont(4);
    char text[51] = "";
    // With releases queued the box meets them as events of their own. A release taken for a key
    // would show in the text: a, backspace, b has to leave just b.
    Input_SetFlags(INPUT_FLAG_QUEUE_RELEASES);
    InputScript_Start({{1, KEY_A, 0, 0}, {1, KEY_A | 0x800, 0, 0}, {1, BACKSPACE, 0, 0}, {1, BACKSPACE | 0x800, 0, 0},
                       {1, KEY_B, 0, 0}, {1, KEY_B | 0x800, 0, 0}, {1, ENTER | 0x800, 0, 0}, {1, ENTER, 0, 0}});
    EXPECT_EQ(EditBox_Run(text, 50, 15, nullptr, nullptr, 1), ENTER);
    InputScript_Stop();
    Input_ClearFlags(INPUT_FLAG_QUEUE_RELEASES);
    EXPECT_STREQ(text, "b");
}

TEST_F(EditBox, WidgetsAndTheTickProcedureEndIt)
{
    UseFont(4);
    Widget *button = Widget_Create(36, KEY_C, 0, 0, -1, 0);
    char text[51] = "";
    // 0x8024 is the widget's index 36 (0x24) with bit 0x8000 set. C is the button's shortcut, so
    // it ends the box instead of being typed, and the B after it is not read.
    EXPECT_EQ(Run(text, 50, {KEY_A, KEY_C, KEY_B}, 0, button), 0x8024);
    EXPECT_STREQ(text, "a");
    EXPECT_EQ(Run(text, 50, {KEY_B}, 0, nullptr, LeaveAt77), 77);
    EXPECT_STREQ(text, "a");
    free(button);
}

TEST_F(EditBox, TextIsDrawnInTheWindowsColours)
{
    UseFont(4);
    Screen_FillCanary(0, 0xEE);
    char text[51] = "a%d";
    EXPECT_EQ(Run(text, 50, {KEY_B}), ENTER);
    EXPECT_STREQ(text, "a%db");
    // Window 15: x 32, y 110, 256 by 12, foreground 232 on 235; cleared first.
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    EXPECT_EQ(screen[110 * 320 + 32], 232);
    // Glyphs advance 3, so the fourth starts at 32 + 9 and its last column is x 44, which the
    // third, ending at 41, does not reach.
    EXPECT_EQ(screen[110 * 320 + 32 + 3 * 3 + 3], 232);   // the fourth glyph: the typed b
    // The window's last pixel: 110 + 12 - 1 and 32 + 256 - 1. The next check, at x 31, lies just
    // outside and finds the canary.
    EXPECT_EQ(screen[121 * 320 + 287], 235);
    EXPECT_EQ(screen[110 * 320 + 31], 0xEE);
}
