#include "gui/advisor.h"

#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/cursor.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/widget.h"
#include "tools/advisor_fixture.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"
#include "world/scenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Pages(const std::string &text, uint16_t width, uint16_t *count)
{
    // On the heap, so that a write before the text's start is caught.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    *count = Advisor_PaginateText(buffer.data(), width);
    std::vector<std::string> pages;
    const char *p = buffer.data();
    for (uint16_t i = 0; i < *count; i++) {
        pages.emplace_back(p);
        p += strlen(p) + 1;
    }
    return pages;
}

}  // namespace

TEST(AdvisorPages, SentencesLinesAndBreaks)
{
    Font *font = Fnt_UseSolid(8, 4);   // every character 4 pixels
    ASSERT_NE(font, nullptr);
    g_glyphSpacing = 0;
    struct Case {
        const char *text;
        uint16_t width;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"Aa. Bb. ", 304, {"Aa.", "Bb."}},          // the space after the period ends the page
        {"A.B", 304, {"A", "B"}},                    // the period itself when a letter follows
        {"Aa. Bb.", 304, {"Aa.", "Bb."}},           // the text's own end keeps the last period
        {"One\rTwo", 304, {"One", "Two"}},
        {"", 304, {}},
        {"Aa!!  ", 304, {"Aa!!"}},                  // no empty page after trailing punctuation
        {"aaaa bbbb cccc dddd eeee ffff gggg hhhh.", 40, {"aaaa bbbb\rcccc dddd\reeee ffff", "gggg hhhh."}},
        {"abcdefghijklmnop qr", 40, {"abcdefghijklmnop\rqr"}},   // a word wider than the line runs on
        {"abcdefghijklmnop", 40, {"abcdefghijklmnop"}},
    };
    for (const Case &c : cases) {
        uint16_t count = 0;
        std::vector<std::string> pages = Pages(c.text, c.width, &count);
        EXPECT_EQ(pages, c.pages) << c.text;
    }
    g_mainFont = nullptr;
    Font_Free(font);
}

namespace {

// What the display shows of the top strip and the window, sampled once a tick.
struct Sample {
    uint32_t tick;
    uint8_t strip;    // 0 the picture, 1 a short page, 2 a long one
    uint8_t mouth;
    uint32_t house;
    uint8_t palette;
    uint8_t animation;
};

std::vector<Sample> s_samples;
uint32_t s_clockStart;   // the interface clock when the script started: it runs on from earlier tests

// What the screen holds under the pointer: a cursor shape that an earlier
// screen set is drawn over the strip's corner.
uint8_t Pixel(int x, int y)
{
    Cursor_HideLocked();
    const uint8_t pixel = GFX_GetScreenBuffer(0)[y * SCREEN_WIDTH + x];
    Cursor_ShowLocked();
    return pixel;
}

void Observe()
{
    uint8_t strip = Pixel(30, 2) == 15 ? 2 : Pixel(10, 2) == 15 ? 1 : 0;
    s_samples.push_back({g_timerGUI - s_clockStart, strip, Pixel(41, 97), g_playerHouseId, g_palette1 != nullptr ? g_palette1[0] : uint8_t{0},
                         Pixel(129, 49)});
}

// The strip's changes: (tick, what it shows from then on).
std::vector<std::pair<uint32_t, uint8_t>> StripChanges()
{
    std::vector<std::pair<uint32_t, uint8_t>> changes;
    for (const Sample &s : s_samples) {
        if (changes.empty() ? s.strip != 0 : s.strip != changes.back().second) changes.push_back({s.tick, s.strip});
    }
    return changes;
}

constexpr uint8_t EYES_HOUSE1 = AdvisorFixture_SpriteColour(387 + 15);
constexpr uint8_t MOUTH_HOUSE1 = AdvisorFixture_SpriteColour(392 + 15);
constexpr uint8_t OTHER_HOUSE1 = AdvisorFixture_SpriteColour(398 + 15);

struct AdvisorScreen : testing::Test {
    AdvisorFixture *fixture = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        fixture = new AdvisorFixture({{175, "Proceed"}, {176, "Repeat"}, {458, "aaaaaaaaaaaaaaaaaaaa. bbbbb."},
                                      {457, "wrong text."}, {459, "wrong text."}, {405 + 200 + 1, "aaaaaaaaaa."}});
        g_playerHouseId = 1;
        s_samples.clear();
    }
    void TearDown() override
    {
        InputScript_Stop();
        delete fixture;
    }
    void Start(std::initializer_list<InputScriptRow> rows)
    {
        InputScript_Start(rows, 3000);
        s_clockStart = g_timerGUI;
        Timer_Add(Observe, 16666, 0);
    }
    static void ShowBackdrop()
    {
        Advisor_DrawBackdrop(nullptr, static_cast<uint8_t>(g_playerHouseId));
        GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    }
};

}  // namespace

TEST_F(AdvisorScreen, PagesAreSpokenFourTicksACharacterThenPaused)
{
    ShowBackdrop();
    Start({});
    char body[] = "aaaaaaaaaaaaaaaaaaa. bbbb.";   // 20 characters, then 5
    EXPECT_EQ(Advisor_SpeakText(nullptr, nullptr, body, 0, nullptr), 0);

    auto changes = StripChanges();
    ASSERT_EQ(changes.size(), 2u);
    const uint32_t first = changes[0].first;
    EXPECT_EQ(changes[0].second, 2);
    EXPECT_EQ(changes[1], std::make_pair(first + 80 + 120, uint8_t{1}));
    // The second page's pause ends the loop, with the picture back in the strip.
    EXPECT_EQ(g_timerGUI - s_clockStart, first + 200 + 20 + 30 - 1);
    EXPECT_EQ(Pixel(10, 2), ADVISOR_FIXTURE_BACKDROP);

    // The mouth moves while the page is spoken and rests closed in the pause.
    bool moved = false;
    for (const Sample &s : s_samples) {
        if (s.tick >= first && s.tick < first + 80 && s.mouth != MOUTH_HOUSE1) moved = true;
        if (s.tick > first + 80 && s.tick < first + 200) {
            EXPECT_EQ(s.mouth, MOUTH_HOUSE1) << s.tick;
        }
    }
    EXPECT_TRUE(moved);
}

TEST_F(AdvisorScreen, ClicksShowTheWholeHeadingAndTheNextPage)
{
    ShowBackdrop();
    Start({{3, KEY_MOUSE_LEFT, 0, 0}, {4, KEY_MOUSE_LEFT | INPUT_RELEASE, 0, 0},
           {20, KEY_MOUSE_LEFT, 0, 0}, {21, KEY_MOUSE_LEFT | INPUT_RELEASE, 0, 0}});
    char heading[] = "aa\rbb\rcc";
    char body[] = "aaaaaaaaaaaaaaaaaaaa. bbbbb.";
    EXPECT_EQ(Advisor_SpeakText(nullptr, heading, body, 0, nullptr), 0);

    for (int line = 0; line < 3; line++) EXPECT_EQ(Pixel(134, 52 + 8 * line), 15) << line;
    auto changes = StripChanges();
    ASSERT_GE(changes.size(), 2u);
    EXPECT_LT(changes[0].first, 10u);   // the heading did not take its 30 + 2 x 15 ticks
    EXPECT_EQ(changes[1].second, 1);
    EXPECT_LE(changes[1].first, 23u);   // the second page at the click, not after the first's pause
}

TEST_F(AdvisorScreen, AButtonOfTheListEndsTheLoopWithItsCode)
{
    ShowBackdrop();
    Widget *button = Widget_Create(1, InputScript_Key('X'), 0, 180, 379, 0);
    Start({{30, InputScript_Key('X'), 0, 0}});
    char body[] = "aaaaaaaaaa. bbbbb.";
    EXPECT_EQ(Advisor_SpeakText(nullptr, nullptr, body, 0, button), 0x8001);
    EXPECT_LT(InputScript_Ticks(), 40u);
    EXPECT_EQ(Pixel(10, 2), ADVISOR_FIXTURE_BACKDROP);   // the pages ended and the strip came back
    Widget_Forget(button);
    free(button);
}

TEST_F(AdvisorScreen, TheAnimationLoopsOnlyWithTheLoopFlag)
{
    ShowBackdrop();
    for (uint8_t loop : {0, 1}) {
        s_samples.clear();
        Start({});
        g_timerTimeout = 0;
        char heading[] = "a\ra\ra\ra\ra\ra\ra\ra\ra\ra\ra";   // keeps the loop going for 180 ticks
        Advisor_SpeakText("ANIM.WSA", heading, nullptr, loop, nullptr);
        InputScript_Stop();
        std::vector<uint8_t> frames;   // the frames shown, in order
        for (const Sample &s : s_samples) {
            const bool frame = s.animation >= AdvisorFixture_FrameColour(0) && s.animation <= AdvisorFixture_FrameColour(5);
            if (frame && (frames.empty() || frames.back() != s.animation)) frames.push_back(s.animation);
        }
        std::vector<uint8_t> once;
        for (int i = 0; i < 6; i++) once.push_back(AdvisorFixture_FrameColour(i));
        ASSERT_GE(frames.size(), 6u) << int(loop);
        EXPECT_EQ(std::vector<uint8_t>(frames.begin(), frames.begin() + 6), once) << int(loop);
        if (loop) {
            ASSERT_GE(frames.size(), 8u);
            EXPECT_EQ(frames[6], AdvisorFixture_FrameColour(0));
            EXPECT_EQ(frames[7], AdvisorFixture_FrameColour(1));
        } else {
            EXPECT_EQ(frames.size(), 6u);   // stopped on its last frame
        }
    }
}

TEST_F(AdvisorScreen, FaceOtherPartEyesAndMouth)
{
    ShowBackdrop();
    // The other part's four frames run forth and back; sprite 402 + 15 (the
    // next house's eyes) is never one of them. The face lives for the whole
    // run, so the cycle goes on from wherever an earlier screen left it.
    std::vector<uint8_t> other;
    for (int i = 0; i < 8; i++) {
        g_timerGUI += 200;
        Advisor_AnimateFace(ADVISOR_FACE_SILENT);
        other.push_back(Pixel(73, 153));
    }
    const uint8_t o = OTHER_HOUSE1;
    const uint8_t cycle[] = {o, uint8_t(o + 1), uint8_t(o + 2), uint8_t(o + 3), uint8_t(o + 2), uint8_t(o + 1)};
    bool inCycle = false;
    for (size_t phase = 0; phase < 6 && !inCycle; phase++) {
        bool same = true;
        for (size_t i = 0; i < other.size(); i++) same = same && other[i] == cycle[(phase + i) % 6];
        inCycle = same;
    }
    EXPECT_TRUE(inCycle) << testing::PrintToString(other);

    // A button held on the eyes half closes them, then closes them.
    g_mouseX = 70;   // first they look towards the pointer on their right
    g_mouseY = 80;
    Advisor_AnimateFace(ADVISOR_FACE_SILENT);
    EXPECT_EQ(Pixel(41, 81), EYES_HOUSE1 + 2);
    g_mouseX = 45;
    g_mouseY = 84;
    Input_SetKeyHeld(KEY_MOUSE_LEFT, true);
    std::vector<uint8_t> eyes;
    for (int i = 0; i < 3; i++) {
        g_timerGUI++;
        Advisor_AnimateFace(ADVISOR_FACE_SILENT);
        eyes.push_back(Pixel(41, 81));
    }
    EXPECT_EQ(eyes, (std::vector<uint8_t>{uint8_t(EYES_HOUSE1 + 3), uint8_t(EYES_HOUSE1 + 4), uint8_t(EYES_HOUSE1 + 4)}));

    // Held on the mouth it opens and stays open; released it closes.
    g_mouseY = 100;
    for (int i = 0; i < 3; i++) {
        g_timerGUI++;
        Advisor_AnimateFace(ADVISOR_FACE_SILENT);
        EXPECT_GT(Pixel(41, 97), MOUTH_HOUSE1);
        EXPECT_LE(Pixel(41, 97), MOUTH_HOUSE1 + 4);
    }
    Input_SetKeyHeld(KEY_MOUSE_LEFT, false);
    g_timerGUI++;
    Advisor_AnimateFace(ADVISOR_FACE_SILENT);
    EXPECT_EQ(Pixel(41, 97), MOUTH_HOUSE1);
}

TEST_F(AdvisorScreen, VictoryTextOfTheStepAndItsRepeatButton)
{
    g_campaignId = 2;
    strcpy(g_scenario.pictureWin, "WIN.WSA");
    Start({{400, InputScript_Key('R'), 0, 0}, {900, InputScript_Key('P'), 0, 0}});
    Advisor_VictoryScreen();   // text 405 + 40 + 4 * 2 + 5
    std::vector<uint8_t> shown;
    for (const auto &change : StripChanges()) shown.push_back(change.second);
    // Both pages twice: the repeat starts from a fresh copy of the text.
    EXPECT_EQ(shown, (std::vector<uint8_t>{2, 1, 0, 2, 1, 0}));
    EXPECT_GE(InputScript_Ticks(), 900u);
}

TEST_F(AdvisorScreen, SkippedDialogsShowNothing)
{
    g_debugSkipDialogs = 1;
    Start({});
    Screen_FillCanary(0, 77);
    Advisor_BriefingScreen();
    Advisor_VictoryScreen();
    Advisor_DefeatScreen();
    EXPECT_EQ(InputScript_Ticks(), 0u);
    EXPECT_EQ(Pixel(100, 100), 77);
}

TEST_F(AdvisorScreen, HouseFivePictureHasItsOwnPaletteUntilTheEnd)
{
    g_playerHouseId = 5;
    Start({{300, InputScript_Key('P'), 0, 0}});
    Advisor_ShowWithButtons(5, 1, "ANIM.WSA", 0xFFFF);
    bool sorn = false;
    for (const Sample &s : s_samples) sorn = sorn || s.palette == ADVISOR_FIXTURE_SORN;
    EXPECT_TRUE(sorn);
    EXPECT_EQ(g_palette1[0], ADVISOR_FIXTURE_IBM);
    EXPECT_EQ(g_palette1[767], ADVISOR_FIXTURE_IBM);
}
