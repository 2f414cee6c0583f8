/*
 * Plays cutscenes, subtitles and credits on made-up animations, fonts and strings, and checks
 * timing, picture and sound against the script. Each fixture animation has its own frame colours,
 * so one probed pixel tells which frame is on the display. The sound fake logs each event with its
 * tick and that pixel, while timer callbacks sample the screen or palette during calls that return
 * only when a scene or roll is over. Most tests call Cutscene_Begin first and then either play
 * whole scenes or step the cues by hand. A last group checks the shipped tables and the credits'
 * layout, scrolling and palettes.
 */
#include "gui/cutscene.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/window.h"
#include "tests/gui/sound_fake.h"
#include "tools/capture.h"
#include "tools/cutscene_fixture.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint16_t KEY_ENTER = 43;
// Frame k of an animation built on this colour shows as colour 40 + k.
constexpr uint8_t FRAME_COLOUR = 40;
// Inside an animation of the fixture size at (8, 24) and at (0, 0).
constexpr int PROBE_X = 10, PROBE_Y = 26;

uint8_t Pixel(ScreenId screen, int x, int y) { return GFX_GetScreenBuffer(screen)[y * SCREEN_WIDTH + x]; }

// Filled by the timer callback for as long as a test runs. A test that plays several cutscenes
// must clear it in between, or Seen reports frames of the earlier ones.
std::set<uint8_t> s_seen;
void SampleScreen() { s_seen.insert(Pixel(0, PROBE_X, PROBE_Y)); }
// Whether any frame of the fixture's animation was on the display.
bool Seen(const std::string &name)
{
    for (uint16_t k = 0; k < CutsceneFixture_AnimationFrames(name); k++) {
        if (s_seen.count(static_cast<uint8_t>(CutsceneFixture_AnimationColour(name) + k))) return true;
    }
    return false;
}

// Text with glyph pixel values 1 to 6 across each glyph, so that the six
// subtitle colours all show.
Bytes SubtitleFont()
{
    std::vector<FntGlyph> glyphs(128);
    for (FntGlyph &g : glyphs) {
        g.width = 6;
        g.rows.assign(8, Bytes{1, 2, 3, 4, 5, 6});
    }
    // The space draws no pixels but keeps its width of 6, so it still counts in centring.
    glyphs[' '].rows.clear();
    return Fnt_Write(8, glyphs);
}

// Builds a data directory, fonts, string table and palettes for each test, and starts an input
// script and a screen sampler. Globals that the player reads are set here, so a test changes just
// the ones it is about.
struct Cutscenes : testing::Test {
    TempTree tree;
    std::vector<Font *> fonts;

    void SetUp() override
    {
        tree.mkdir("data");
        for (const auto &[name, bytes] : CutsceneFixture_Files("Credits\r")) tree.write("data/" + name, bytes);
        tree.write("data/IBM.PAL", Palette_Test());
        ASSERT_TRUE(File_Init());
        ASSERT_TRUE(TestScreens_Init());
        g_cutsceneFont = Font_Parse("INTRO.FNT", SubtitleFont());
        g_smallFont = Font_Parse("small.fnt", Fnt_Solid(6, 3));
        g_mainFont = Font_Parse("main.fnt", Fnt_Solid(10, 5));
        // Kept apart from the globals, so that TearDown can clear those first and still free each
        // font.
        fonts = {g_cutsceneFont, g_smallFont, g_mainFont};
        for (Font *f : fonts) ASSERT_NE(f, nullptr);
        std::vector<std::string> texts(410, "");
        for (size_t i = 1; i < texts.size(); i++) texts[i] = "AAAA";
        texts[5] = "AA\rAAAA";
        String_Uninit();
        String_LoadTable(StringFile_Build(texts), false, 0, -1);
        // Allocated with calloc because TearDown passes these pointers to std::free, along with
        // whatever block the credits have left in g_palette1 by then.
        g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
        g_palette2 = static_cast<uint8_t *>(std::calloc(768, 1));
        g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
        g_settings.language = LANGUAGE_ENGLISH;
        g_voiceEnabled = 0;
        g_canSkipIntro = 0;
        g_playerHouseId = 0;
        g_soundFakeEvents.clear();
        s_seen.clear();
        Input_ClearKeyMap();
        InputScript_Start({}, 40000);
        Timer_Add(SampleScreen, 16666, 0);
        // The sound fake stores this pixel with its events, which ties each sound to the picture
        // shown at that moment.
        g_soundFakeProbe = [] { return Pixel(0, PROBE_X, PROBE_Y); };
        GFX_SetPalette(g_palette2);
    }
    void TearDown() override
    {
        InputScript_Stop();
        g_soundFakeProbe = nullptr;
        Input_Flush();
        std::free(g_palette1);
        std::free(g_palette2);
        std::free(g_workPalette);
        g_palette1 = g_palette2 = g_workPalette = nullptr;
        g_cutsceneFont = g_smallFont = g_mainFont = g_activeFont = nullptr;
        for (Font *f : fonts) Font_Free(f);
        Sprites_FreeAll();
        String_Uninit();
        File_Uninit();
    }
    // Replaces a data file in mid-test; the file layer is shut down and started again so that it
    // works from the new directory contents.
    void Put(const std::string &name, const Bytes &bytes)
    {
        tree.write("data/" + name, bytes);
        File_Uninit();
        ASSERT_TRUE(File_Init());
    }
    // The tick counts from the script's present time, not from its start. The release follows one
    // tick after the press.
    void KeyAt(uint32_t tick)
    {
        const uint32_t at = InputScript_Ticks() + tick;
        InputScript_Add({{at, KEY_ENTER, 0, 0}, {at + 1, KEY_ENTER | INPUT_RELEASE, 0, 0}});
    }
    std::vector<uint8_t> Colours(const uint8_t *palette, int first) const
    {
        // Six colours of three components make 18 bytes, one colour for each glyph pixel value of
        // the subtitle font.
        return std::vector<uint8_t>(palette + 3 * first, palette + 3 * first + 18);
    }
};

const CutsceneSubtitle END_OF_SUBTITLES = {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

TEST_F(Cutscenes, SceneStepsFollowTheFrameMode)
{
    struct Case {
        const char *name;
        uint16_t flags;
        // The meaning depends on the mode: the wait and loop rows give a number of steps, while
        // the hold row gives the frame to show.
        uint8_t parameter;
        uint16_t frames;              // 0: a damaged file that does not open
        std::vector<uint32_t> steps;  // ticks after the scene's start
        std::vector<uint8_t> shown;   // the frame each step left on screen 0 (frame colours)
    };
    auto every = [](uint32_t step, uint32_t count) {
        std::vector<uint32_t> t;
        for (uint32_t i = 0; i < count; i++) t.push_back(i * step);
        return t;
    };
    const uint8_t f0 = FRAME_COLOUR, f1 = FRAME_COLOUR + 1, f2 = FRAME_COLOUR + 2;
    // A duration of 10 is 60 ticks, and the step length is the time left divided by the steps,
    // rounded down. The loop gets 60 / 8 = 7, so steps fall at 0, 7 and so on up to 56, nine in
    // all. The fade-out leaves 60 - 45 = 15 ticks for 5 steps, hence 3 apart; the flash leaves 45,
    // hence 9 apart.
    const Case cases[] = {
        {"wait, 10 steps over 60 ticks", 0x00, 10, 3, every(6, 10), std::vector<uint8_t>(10, 0)},
        {"loop, 8 steps: 7 ticks apart until the end", 0x01, 8, 3, every(7, 9), {f0, f1, f2, f0, f1, f2, f0, f1, f2}},
        {"once: spread, the limit a step earlier, the rest a tick apart", 0x02, 0, 3, {0, 20, 40}, {f0, f1, f2}},
        {"hold frame 1, 20 steps", 0x03, 1, 3, every(3, 20), std::vector<uint8_t>(20, f1)},
        {"fade-out: the frames stop 45 ticks early", 0x08, 5, 3, every(3, 5), std::vector<uint8_t>(5, 0)},
        {"flash: the frames stop 15 ticks early", 0x10, 5, 3, every(9, 5), std::vector<uint8_t>(5, 0)},
        {"once, one frame entered by a fade: a plain wait", 0x06, 0, 1, {0}, {f0}},
        {"once, not opened: a plain wait", 0x02, 0, 0, {}, {}},
    };
    for (const Case &c : cases) {
        Put("SCENE.WSA", c.frames == 0 ? Bytes(5, 1) : CutsceneFixture_Animation(FRAME_COLOUR, c.frames));
        std::vector<CutsceneSoundCue> cues;
        // One cue per expected step, with the step's number as its effect, turns the sound log
        // into a list of step times. Effect 99 marks the first step of the following scene.
        for (uint8_t k = 1; k <= c.steps.size(); k++) cues.push_back({0, k, k});
        cues.push_back({1, 99, 1});
        cues.push_back({2, CUTSCENE_CUE_END, 0});
        const CutsceneScene scenes[] = {{"SCENE", 10, c.parameter, c.flags}, {"", 1, 1, 0}, {"", 0, 0, 0}};
        const CutsceneSubtitle subtitles[] = {END_OF_SUBTITLES};
        Cutscene_Begin(subtitles, CUTSCENE_VOICE_NONE, cues.data());
        // Drops whatever Cutscene_Begin logged, so that the list starts with the scene's own
        // events.
        g_soundFakeEvents.clear();
        const uint32_t start = g_timerGUI;
        Cutscene_PlayScenes(scenes);

        std::vector<uint32_t> steps;
        std::vector<uint8_t> shown;
        for (size_t i = 0; i < g_soundFakeEvents.size(); i++) {
            const SoundFakeEvent &e = g_soundFakeEvents[i];
            if (e.id == 99) {
                EXPECT_EQ(e.tick - start, 90u) << c.name;   // the next scene: end + 30
                continue;
            }
            steps.push_back(e.tick - start);
            // A cue's pixel is taken when it plays, so what one step left on the screen is read
            // from the event after it. For the last step that is effect 99, which is why an event
            // follows each one read here.
            shown.push_back(g_soundFakeEvents[i + 1].probe);
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(SoundFake_Ids('E').back(), 99) << c.name;
    }
}

std::vector<uint8_t> s_shownRed;
// Records the red component shown for the frame's colour, one sample per timer call, to give the
// fade's course over time.
void SampleShownRed() { s_shownRed.push_back(g_displayedPalette[3 * FRAME_COLOUR]); }

// A scene that fades in after a white flash fades from the white the display
// shows, without a jump to black.
TEST_F(Cutscenes, AFadeInAfterAFlashStartsFromTheWhiteShown)
{
    Put("SCENE.WSA", CutsceneFixture_Animation(FRAME_COLOUR, 1));
    // The first scene has no animation and ends in a flash; the second plays one frame and is
    // entered by a fade.
    const CutsceneScene scenes[] = {{"", 10, 5, 0x10}, {"SCENE", 10, 0, 0x06}, {"", 0, 0, 0}};
    const CutsceneSoundCue cues[] = {{2, CUTSCENE_CUE_END, 0}};
    Cutscene_Begin(nullptr, CUTSCENE_VOICE_NONE, cues);
    const uint8_t target = g_palette1[3 * FRAME_COLOUR];
    // A target strictly between black and white lets the checks below tell a drop to black from
    // the end of the fade.
    ASSERT_GT(target, 0);
    ASSERT_LT(target, 63);
    s_shownRed.clear();
    Timer_Add(SampleShownRed, 16666, 0);
    Cutscene_PlayScenes(scenes);
    Timer_Remove(SampleShownRed);

    const auto white = std::find(s_shownRed.begin(), s_shownRed.end(), 63);
    ASSERT_NE(white, s_shownRed.end()) << "the flash";
    ASSERT_EQ(s_shownRed.back(), target);
    // From the first white sample on, red may only fall or stay and must not go below the target.
    // A jump to black would give 0, which is under the target, and a climb back would break the
    // first check.
    for (auto it = white + 1; it != s_shownRed.end(); ++it) {
        ASSERT_LE(*it, *(it - 1)) << "tick " << (it - s_shownRed.begin());
        ASSERT_GE(*it, target) << "tick " << (it - s_shownRed.begin());
    }
}

TEST_F(Cutscenes, EnteringByDissolveShowsTheFirstFrame)
{
    Put("SCENE.WSA", CutsceneFixture_Animation(FRAME_COLOUR, 1));
    struct Case { uint16_t flags; uint8_t screen0, screen1; } cases[] = {
        {0x82, FRAME_COLOUR, FRAME_COLOUR},
        {0x402, FRAME_COLOUR, FRAME_COLOUR},
        {0x482, 0, FRAME_COLOUR},   // both bits: screen 1 only
    };
    // The combined flags expect 0 on screen 0 although the run before left its picture there, so
    // the result also depends on the screen being cleared between runs.
    for (const Case &c : cases) {
        const CutsceneScene scenes[] = {{"SCENE", 2, 0, c.flags}, {"", 0, 0, 0}};
        const CutsceneSoundCue cues[] = {{1, CUTSCENE_CUE_END, 0}};
        Cutscene_Begin(nullptr, CUTSCENE_VOICE_NONE, cues);
        Cutscene_PlayScenes(scenes);
        EXPECT_EQ(Pixel(0, PROBE_X, PROBE_Y), c.screen0) << std::hex << c.flags;
        EXPECT_EQ(Pixel(1, PROBE_X, PROBE_Y), c.screen1) << std::hex << c.flags;
    }
}

TEST_F(Cutscenes, AKeySkipsOnlyWhenSkippingIsAllowed)
{
    // Duration 50 is 300 ticks, and each scene is followed by 30 more, so an unskipped run takes
    // at least 2 * 330 = 660 ticks.
    const CutsceneScene scenes[] = {{"", 50, 10, 0}, {"", 50, 10, 0}, {"", 0, 0, 0}};
    const CutsceneSoundCue cues[] = {{2, CUTSCENE_CUE_END, 0}};
    for (uint8_t canSkip : {1, 0}) {
        g_canSkipIntro = canSkip;
        Cutscene_Begin(nullptr, CUTSCENE_VOICE_NONE, cues);
        KeyAt(20);
        const uint32_t start = g_timerGUI;
        Cutscene_PlayScenes(scenes);
        const uint32_t took = g_timerGUI - start;
        if (canSkip) {
            EXPECT_LT(took, 40u);
        } else {
            EXPECT_GE(took, 2u * (300 + 30));
        }
        // The player looks at the key without taking it. The flush below is needed, or the key
        // would still be waiting in the next round.
        EXPECT_NE(Input_PeekChar(), 0) << "the key stays queued";
        Input_Flush();
    }
}

TEST_F(Cutscenes, CuesPlayOnePerStepOnTheirStep)
{
    // Effects 50 and 51 are both due on step 2, but a step plays at most one cue, so 51 slips to
    // step 3. The count starts again with scene 1, where 52 plays on the first step.
    const CutsceneSoundCue cues[] = {{0, 50, 2}, {0, 51, 2}, {1, 52, 1}, {2, CUTSCENE_CUE_END, 0}};
    Cutscene_Begin(nullptr, CUTSCENE_VOICE_NONE, cues);
    std::vector<std::vector<int>> perStep;
    for (uint8_t scene : {0, 0, 0, 0, 1, 1}) {
        g_soundFakeEvents.clear();
        Cutscene_RunCues(scene);
        perStep.push_back(SoundFake_Ids('E'));
    }
    EXPECT_EQ(perStep, (std::vector<std::vector<int>>{{}, {50}, {51}, {}, {52}, {}}));
}

TEST_F(Cutscenes, SubtitleDelayHoldAndImmediateFades)
{
    // The fields used here are text 1, colour bank 0, scene 0, row 154, a delay of 2, no fade-in,
    // a hold of 3 and no fade-out.
    const CutsceneSubtitle subtitles[] = {{1, 0, 0, 154, 2, 0, 3, 0}, END_OF_SUBTITLES};
    Cutscene_Begin(subtitles, CUTSCENE_VOICE_NONE, nullptr);
    const std::vector<uint8_t> bank0 = Colours(g_workPalette, 144);
    const std::vector<uint8_t> black(18, 0);
    // Shown after a delay of 2 steps, for 3 more steps, then gone at once.
    const bool visible[] = {false, false, true, true, true, true, false, false};
    for (int step = 0; step < 8; step++) {
        Cutscene_RunCues(0);
        EXPECT_EQ(Colours(g_displayedPalette, 215), visible[step] ? bank0 : black) << step;
    }
    // "AAAA", 24 pixels wide from x 148, in the glyph colours 215..220.
    EXPECT_EQ(Pixel(0, 150, 157), 217);
    EXPECT_EQ(Pixel(0, 153, 157), 220);
}

TEST_F(Cutscenes, SubtitleFadesStepEverySevenTicksAndSendOnlyChanges)
{
    // The first vanishes at once; the second fades in over two steps.
    const CutsceneSubtitle subtitles[] = {{1, 0, 0, 154, 0, 0, 0, 0}, {1, 1, 0, 154, 0, 2, 50, 2}, END_OF_SUBTITLES};
    Cutscene_Begin(subtitles, CUTSCENE_VOICE_NONE, nullptr);
    // Bank n of the subtitle colours starts at 144 + 16 * n in the work palette, so the second
    // subtitle's bank 1 starts at 160.
    const std::vector<uint8_t> target = Colours(g_workPalette, 160);
    std::vector<uint8_t> half(18);
    // Halfway through a two-step fade each component is half its target, but at least 1.
    for (int i = 0; i < 18; i++) half[i] = static_cast<uint8_t>(std::max(1, target[i] / 2));
    // The first step shows the first subtitle, the second removes it and the third starts the
    // second one's fade-in.
    for (int step = 0; step < 3; step++) Cutscene_RunCues(0);

    StderrCapture capture;
    std::vector<std::vector<uint8_t>> seen;
    for (int tick = 0; tick < 20; tick++) {
        // Calling three times per tick shows that the fade follows g_timerGUI and not the number
        // of calls. With 7 ticks per step, half brightness comes at tick 7 and the full colour at
        // 14.
        for (int call = 0; call < 3; call++) Cutscene_FadeStep(0);
        seen.push_back(Colours(g_displayedPalette, 215));
        g_timerGUI++;
    }
    EXPECT_EQ(capture.text().find("Useless"), std::string::npos);
    EXPECT_EQ(seen[6], std::vector<uint8_t>(18, 0));
    EXPECT_EQ(seen[7], half);
    EXPECT_EQ(seen[13], half);
    EXPECT_EQ(seen[14], target);
    EXPECT_EQ(seen[19], target);
}

TEST_F(Cutscenes, SubtitleClearsFromItsRowOrTheWholePicture)
{
    // Row 85 is the special value that clears the whole picture; 94 and 154 clear from that row
    // down.
    for (uint8_t y : {85, 154, 94}) {
        const CutsceneSubtitle subtitles[] = {{0, 0, 0, y, 0, 0, 5, 0}, END_OF_SUBTITLES};
        Cutscene_Begin(subtitles, CUTSCENE_VOICE_NONE, nullptr);
        // Filled after Cutscene_Begin, so that the zeros found below come from the subtitle and
        // not from the preparation.
        Screen_FillCanary(0, 0xEE);
        Cutscene_RunCues(0);
        const int first = y == 85 ? 0 : y;
        if (first > 0) { EXPECT_EQ(Pixel(0, 5, first - 1), 0xEE) << int(y); }
        EXPECT_EQ(Pixel(0, 5, first), 0) << int(y);
        EXPECT_EQ(Pixel(0, 319, 199), 0) << int(y);
    }
}

TEST_F(Cutscenes, TwoLineSubtitlesAndTheStoredTextUntouched)
{
    const CutsceneSubtitle subtitles[] = {{5, 0, 0, 100, 0, 0, 5, 0}, END_OF_SUBTITLES};
    Cutscene_Begin(subtitles, CUTSCENE_VOICE_NONE, nullptr);
    Cutscene_RunCues(0);
    // "AA" is 12 pixels wide around x 160, the second line 24 wide and 18 lower.
    EXPECT_EQ(Pixel(0, 153, 101), 0);
    // The first line covers x 154 to 165 and the second 148 to 171, so the pixels just outside
    // must stay 0. Rows 101 and 119 are each one row into their line.
    EXPECT_NE(Pixel(0, 154, 101), 0);
    EXPECT_EQ(Pixel(0, 166, 101), 0);
    EXPECT_EQ(Pixel(0, 147, 119), 0);
    EXPECT_NE(Pixel(0, 148, 119), 0);
    // The line break must still be in the table: the same string may be shown again, and splitting
    // it in place would lose the second line.
    EXPECT_STREQ(String_Get(5), "AA\rAAAA");
}

TEST_F(Cutscenes, SpokenSubtitlesAreWrittenOnlyWithAMessage)
{
    ASSERT_EQ(g_feedbackTable[75].messageId, 0);
    ASSERT_NE(g_feedbackTable[76].messageId, 0);
    struct Case { uint8_t voices, language; uint32_t house; std::vector<int> spoken; bool drawn[3]; bool notice; };
    // Subtitle i belongs to feedback 74 + i. In the first row 74 is not spoken and its text is
    // written, 75 is spoken without a message and is not written, and 76 has a message and is both
    // spoken and written. In the other rows nothing is spoken, so each text appears.
    const Case cases[] = {
        {1, LANGUAGE_ENGLISH, 0xFF, {75, 76}, {true, false, true}, true},
        {1, LANGUAGE_FRENCH, 0, {}, {true, true, true}, false},
        {0, LANGUAGE_ENGLISH, 0, {}, {true, true, true}, false},
    };
    for (const Case &c : cases) {
        g_voiceEnabled = c.voices;
        g_settings.language = c.language;
        g_playerHouseId = c.house;
        const CutsceneSubtitle subtitles[] = {
            {1, 0, 0, 154, 0, 0, 0, 0}, {2, 0, 0, 154, 0, 0, 0, 0}, {3, 0, 0, 154, 0, 0, 0, 0}, END_OF_SUBTITLES};
        Cutscene_Begin(subtitles, 74, nullptr);
        g_soundFakeEvents.clear();
        for (int i = 0; i < 3; i++) {
            Cutscene_RunCues(0);   // shown
            EXPECT_EQ(Pixel(0, 160, 157) != 0, c.drawn[i]) << i;
            if (i == 2) { EXPECT_EQ(Pixel(0, 160, 191) != 0, c.notice) << c.house; }
            Cutscene_RunCues(0);   // held for 0 steps: gone
        }
        EXPECT_EQ(SoundFake_Ids('F'), c.spoken);
    }
}

TEST_F(Cutscenes, IntroFirstRunPlaysEverythingEvenWithAKey)
{
    KeyAt(100);
    Cutscene_PlayIntro();
    EXPECT_EQ(SoundFake_Ids('M'), (std::vector<int>{36, 27}));
    EXPECT_EQ(SoundFake_Ids('V'), (std::vector<int>{VOICESET_INTRO}));
    for (const std::string &name : CutsceneFixture_AnimationNames()) {
        // Of the fixture's animations just those of the intro are checked; the rfind with position
        // 0 tests for a name that begins with INTRO.
        if (name != "CORVANET" && name.rfind("INTRO", 0) != 0 && name != "EFINALA") continue;
        EXPECT_TRUE(Seen(name)) << name;
    }
    EXPECT_TRUE(s_seen.count(60) && s_seen.count(61)) << "both logo pictures";
}

TEST_F(Cutscenes, AKeyDuringTheLogosSkipsTheScenes)
{
    g_canSkipIntro = 1;
    KeyAt(30);
    Cutscene_PlayIntro();
    // Music 27 is missing compared with the full run, which shows that the scenes never started.
    EXPECT_EQ(SoundFake_Ids('M'), (std::vector<int>{36}));
    EXPECT_FALSE(Seen("INTRO1"));
    EXPECT_LT(InputScript_Ticks(), 600u);
}

TEST_F(Cutscenes, InterludesPlayAfterStepsFourAndEightOnly)
{
    // House 3 gets nothing even after step 4, while houses 0 to 2 have an interlude after both 4
    // and 8.
    struct Case { uint16_t step; uint32_t house; bool plays; } cases[] = {
        {3, 0, false}, {5, 1, false}, {4, 3, false}, {4, 0, true}, {4, 1, true}, {4, 2, true},
        {8, 0, true}, {8, 1, true}, {8, 2, true},
    };
    for (const Case &c : cases) {
        g_campaignId = c.step;
        g_playerHouseId = c.house;
        g_soundFakeEvents.clear();
        s_seen.clear();
        Cutscene_PlayInterlude();
        EXPECT_EQ(SoundFake_Ids('M'), c.plays ? std::vector<int>{34} : std::vector<int>{}) << c.step << " " << c.house;
        for (const char *name : {"MEANWHIL", "EFINALA"}) {
            EXPECT_EQ(Seen(name), c.plays) << name << " " << c.step;
        }
    }
}

TEST_F(Cutscenes, TablesEndWhereThePlayerStops)
{
    // Collects the real tables of the intro, the interludes and the finales, so that an edit to
    // them is checked against the way they are read.
    std::vector<const CutsceneSequence *> sequences = {&g_cutsceneIntro};
    for (const auto &row : g_cutsceneInterludes) {
        for (const CutsceneSequence &s : row) sequences.push_back(&s);
    }
    for (const CutsceneSequence &s : g_cutsceneFinales) sequences.push_back(&s);
    for (const CutsceneSequence *s : sequences) {
        // A duration of 0 ends the scene list, so the index of that entry is the number of scenes.
        int scenes = 0;
        while (s->scenes[scenes].duration != 0) scenes++;
        // Skips the cues of existing scenes. The first one beyond them has to be the end mark, or
        // a reader going by scene number would run on past the table.
        const CutsceneSoundCue *cue = s->cues;
        while (cue->scene < scenes) cue++;
        EXPECT_EQ(cue->effect, CUTSCENE_CUE_END);
        int subtitles = 0;
        for (; s->subtitles[subtitles].text != CUTSCENE_SUBTITLE_END; subtitles++) {
            // Subtitles must be in scene order, as the next one waits for the one before it.
            if (subtitles > 0) { EXPECT_GE(s->subtitles[subtitles].scene, s->subtitles[subtitles - 1].scene); }
            EXPECT_LT(s->subtitles[subtitles].scene, scenes);
        }
        // The last subtitle uses entry voiceBase + subtitles - 1, which must still lie inside the
        // feedback table.
        if (s->voiceBase != CUTSCENE_VOICE_NONE) { EXPECT_LE(s->voiceBase + subtitles - 1, FEEDBACK_COUNT - 1); }
    }
    EXPECT_EQ(g_cutsceneIntro.voiceBase, 74);
}

TEST_F(Cutscenes, CreditsLinesAreLaidOutByTheirControls)
{
    Font_SetCurrent(g_mainFont);   // 5 wide, 10 high; the small font 3 by 6
    g_glyphSpacing = 0;
    // The literals are split because a hex escape takes in each hex digit that follows: written in
    // one piece, \x03AB would be a single escape.
    char text[] = "\x03" "AB\x05\x04" "CD\rEFG\r\x01H\rI";
    CreditsText credits;
    Cutscene_StartCredits(&credits, text, 152);
    Cutscene_TakeCreditsLines(&credits);
    struct Line { int x, y; std::string text; int separator, height; };
    const Line expected[] = {
        {157 - 10, 152, "AB", 0x05, 10},       // right-aligned to end at x 157
        {161, 152, "CD", 0x0D, 10},            // from x 161, on the same row
        {(320 - 15) / 2 + 1, 163, "EFG", 0x0D, 10},   // centred, an eighth of a line lower
        {(320 - 3) / 2 + 1, 174, "H", 0x0D, 6},
        {(320 - 3) / 2 + 1, 180, "I", 0, 6},    // the small font stays
    };
    ASSERT_EQ(credits.count, 5);
    for (int i = 0; i < 5; i++) {
        const CreditsLine &l = credits.lines[i];
        EXPECT_EQ(l.x, expected[i].x) << i;
        EXPECT_EQ(l.y, expected[i].y) << i;
        EXPECT_EQ(std::string(l.text), expected[i].text) << i;
        EXPECT_EQ(l.separator, expected[i].separator) << i;
        EXPECT_EQ(l.height, expected[i].height) << i;
    }
    // A null next means that the text has been taken to its end.
    EXPECT_EQ(credits.next, nullptr);
}

TEST_F(Cutscenes, CreditsScrollDropTheTopLineAndFinish)
{
    Font_SetCurrent(g_mainFont);
    char empty[] = "";
    CreditsText credits;
    Cutscene_StartCredits(&credits, empty, 152);
    Cutscene_TakeCreditsLines(&credits);
    EXPECT_TRUE(Cutscene_CreditsFinished(&credits)) << "an empty text ends the round";

    std::string many;
    for (int i = 0; i < 40; i++) many += "L\r";
    std::vector<char> text(many.begin(), many.end());
    text.push_back('\0');
    Cutscene_StartCredits(&credits, text.data(), 152);
    int steps = 0;
    // The cap keeps the test finite if the credits never report that they are finished.
    for (; steps < 2000 && !Cutscene_CreditsFinished(&credits); steps++) {
        Cutscene_TakeCreditsLines(&credits);
        // Lines of the small font, 6 high, are the densest that fit 152 rows. The bound shows that
        // lines are taken in as space appears and dropped at the top, not piled up.
        EXPECT_LE(credits.count, 152 / 6 + 2);
        Cutscene_ScrollCredits(&credits);
        if (credits.count != 0) {
            EXPECT_GE(credits.lines[0].y, -10);
        }
    }
    // 40 lines 11 pixels apart; finished once the last is inside the window.
    EXPECT_EQ(steps, 39 * 11 + 11);
    EXPECT_EQ(std::string(credits.lines[credits.count - 1].text), "L");
}

TEST_F(Cutscenes, CreditsPalettesDarkenInNinthsWithWhiteText)
{
    const Bytes base = Palette_Test();
    std::vector<uint8_t> palettes(768 * CREDITS_PALETTES);
    Cutscene_BuildCreditsPalettes(base.data(), palettes.data());
    for (int k : {0, 1, 8, 9}) {
        // Palette 0 equals the base and palette 9 is black; in between, a component of 63 is down
        // to 7 in palette 8. Colour 255 is left out of the darkening so that the text stays white.
        for (int i : {3 * 10, 3 * 63 + 2, 3 * 200 + 1}) EXPECT_EQ(palettes[768 * k + i], base[i] * (9 - k) / 9) << k << " " << i;
        EXPECT_EQ(std::vector<uint8_t>(&palettes[768 * k + 765], &palettes[768 * k + 768]), std::vector<uint8_t>(3, 63)) << k;
    }
}

TEST_F(Cutscenes, ChangedPixelPairsReachTheDisplayAndMarkIt)
{
    const int top = g_windows[CREDITS_WINDOW].y;
    Screen_FillCanary(0, 0xEE);
    uint8_t *source = GFX_GetScreenBuffer(2);
    uint8_t *shadow = GFX_GetScreenBuffer(3);
    // Source and shadow start out equal, so just the two pixels changed below may be copied. The
    // values 0 to 6 also differ from the canary, which makes each copied pixel countable.
    for (int i = 0; i < 152 * 320; i++) source[top * 320 + i] = shadow[i] = static_cast<uint8_t>(i % 7);
    source[(top + 6) * 320 + 101] = 90;    // the pair at x 100
    source[(top + 16) * 320 + 200] = 91;   // the pair at x 200
    GFX_ClearDirty(0);
    Cutscene_CopyChangedPixels(top, 152, 2);
    int changed = 0;
    for (int i = 0; i < 64000; i++) changed += Pixel(0, i % 320, i / 320) != 0xEE;
    // Two changed pixels give four written ones, because the copy works on pairs that start at
    // even columns: 100 and 101, and 200 and 201.
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(Pixel(0, 100, top + 6), source[(top + 6) * 320 + 100]);
    EXPECT_EQ(Pixel(0, 101, top + 6), 90);
    EXPECT_EQ(Pixel(0, 200, top + 16), 91);
    EXPECT_EQ(shadow[16 * 320 + 200], 91) << "the shadow counts from the window's first row";
    const uint16_t *dirty = GFX_PeekDirtyRect(0);
    // One rectangle encloses both pairs. Its right and lower bounds are exclusive, hence 202 and
    // top + 17.
    EXPECT_EQ(std::vector<uint16_t>(dirty, dirty + 4), (std::vector<uint16_t>{100, uint16_t(top + 6), 202, uint16_t(top + 17)}));
    GFX_ClearDirty(0);
    Cutscene_CopyChangedPixels(top, 152, 2);
    EXPECT_FALSE(GFX_IsDirty(0)) << "nothing changed the second time";
}

namespace {

bool s_textSeen;
void SampleCreditsColumn()
{
    // Looks for the text colour 255 down the middle of the window, where centred lines pass. The
    // flag stays set once text was seen, so the test resets it for each case.
    for (int y = 24; y < 176; y++) s_textSeen = s_textSeen || Pixel(0, 160, y) == 255;
}

void InstallCreditsPictures()
{
    // Indexed directly by sprite number, so the entries before the first credits picture stay
    // empty.
    std::vector<SpriteImage> images(CREDITS_LAST_SPRITE + 1);
    for (uint16_t id = CREDITS_FIRST_SPRITE; id <= CREDITS_LAST_SPRITE; id++) {
        images[id].width = 8;
        images[id].rows = 8;
        images[id].pixels = Bytes(64, static_cast<uint8_t>(id - 400));
    }
    Sprites_AddFromBytes("credits.shp", Shp_Write(images));
}

}  // namespace

TEST_F(Cutscenes, CreditsRollRoundAfterRoundUntilAKey)
{
    InstallCreditsPictures();
    Timer_Add(SampleCreditsColumn, 16666, 0);
    // The key time is also the least time the roll must last, since the credits start over until a
    // key comes. The long text must be reported on stderr as cut and must still show.
    struct Case { std::string name; std::string text; uint32_t key; size_t rounds; bool cut; } cases[] = {
        {"a short text", "\x02" "Credits\r\x01" "small\r", 2500, 3, false},
        {"an empty text", "", 2000, 3, false},
        {"a text larger than the space behind the shadow", std::string(20000, 'A') + "\r", 400, 1, true},
    };
    for (const Case &c : cases) {
        Put("CREDITS.ENG", Bytes(c.text.begin(), c.text.end()));
        // The roll may leave no palette behind, so the next case gets a fresh one.
        if (g_palette1 == nullptr) g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
        g_soundFakeEvents.clear();
        s_textSeen = false;
        KeyAt(c.key);
        const uint32_t start = InputScript_Ticks();
        StderrCapture capture;
        Cutscene_RollCredits();
        const std::string err = capture.text();
        EXPECT_GE(InputScript_Ticks() - start, c.key) << c.name;
        EXPECT_LT(InputScript_Ticks() - start, c.key + 400) << c.name;
        const std::vector<int> music = SoundFake_Ids('M');
        EXPECT_GE(std::count(music.begin(), music.end(), 33), static_cast<long>(c.rounds)) << c.name;
        EXPECT_EQ(err.find("cut to") != std::string::npos, c.cut) << c.name << ": " << err;
        EXPECT_EQ(s_textSeen, !c.text.empty()) << c.name;
        // Ten palettes, the last black but for the white text colour.
        EXPECT_EQ(g_palette1[768 * 9 + 30], 0) << c.name;
        EXPECT_EQ(g_palette1[768 * 9 + 765], 63) << c.name;
        Input_Flush();
    }
}

TEST_F(Cutscenes, TheFinaleEndsInTheCredits)
{
    InstallCreditsPictures();
    g_playerHouseId = 0;
    // The credits repeat until a key is pressed, so without this one the finale would not return.
    KeyAt(3500);
    Cutscene_PlayFinale();
    const std::vector<int> music = SoundFake_Ids('M');
    // Has to stop the test if it fails, because the next line reads three entries.
    ASSERT_GE(music.size(), 3u);
    EXPECT_EQ(std::vector<int>(music.begin(), music.begin() + 3), (std::vector<int>{30, 0, 33}));
    EXPECT_EQ(SoundFake_Ids('V'), (std::vector<int>{VOICESET_FINALE}));
    for (const char *name : {"HFINALA", "HFINALB", "HFINALC", "EFINALA", "EFINALB"}) EXPECT_TRUE(Seen(name)) << name;
}
