/*
 * Opens the display through SDL and checks it from outside, by asking SDL about the window and
 * renderer and by reading back the presented pixels. The pixel tests load a palette, write colour
 * indices into screen 0, call Video_PollAndPresent and compare ReadPresented with ARGB values. The
 * display belongs to the whole process, and an open while it is already open changes nothing, so a
 * test has to close it before the next one can choose its own factor and filter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/config.h"
#include "tests/video/video_helpers.h"
#include "tools/scoped_env.h"
#include "tools/temptree.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// 0 and 5 are the nearest values outside the range, and -1 shows that the factor is checked as a
// signed number.
TEST(VideoOpen, FactorOutsideOneToFourIsRefusedBeforeSdl)
{
    for (int32_t factor : {0, 5, -1}) {
        CaptureStderr();
        EXPECT_EQ(Video_Open(factor, 0), 0);
        EXPECT_EQ(GetCapturedStderr(), "Incorrect screen magnification factor : " + std::to_string(factor) + "\n");
        // SDL_WasInit(0) returns the mask of all subsystems that are up, so zero means nothing of
        // SDL is running.
        EXPECT_EQ(SDL_WasInit(0), 0u);
        EXPECT_EQ(Video_GetDisplayBuffer(64000), nullptr);
    }
}

TEST(VideoOpen, UnknownVideoDriverReportsSdlFailure)
{
    const ScopedEnv noDriver("SDL_VIDEODRIVER", "no-such-driver");
    CaptureStderr();
    EXPECT_EQ(Video_Open(2, 0), 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is SDL's own text.
    EXPECT_EQ(GetCapturedStderr().rfind("Could not initialize SDL: ", 0), 0u);
    EXPECT_EQ(Video_GetDisplayBuffer(64000), nullptr);
}

TEST(VideoOpen, WindowAndLogicalSizeFollowFactorAndFilter)
{
    struct Case {
        int32_t factor, filter;
        int logicalWidth, logicalHeight;
    };
    // Without a filter the logical size stays 320 by 200 and the renderer does the enlarging. With
    // one it grows with the factor: factor 3 gives 960 by 600, the same as the window.
    const Case cases[] = {
        {1, 0, 320, 200}, {2, 0, 320, 200}, {4, 0, 320, 200},
        {1, 1, 320, 200}, {2, 1, 640, 400}, {3, 2, 960, 600},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Video_Open(c.factor, c.filter), 1);
        SDL_Window *window = DisplayWindow();
        ASSERT_NE(window, nullptr);
        int width, height;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, 320 * c.factor);
        EXPECT_EQ(height, 200 * c.factor);
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Tarmisol - v0.9");
        EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
        SDL_RenderGetLogicalSize(SDL_GetRenderer(window), &width, &height);
        EXPECT_EQ(width, c.logicalWidth) << c.factor << " " << c.filter;
        EXPECT_EQ(height, c.logicalHeight) << c.factor << " " << c.filter;
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        Video_Close();
        // The close has to take SDL down completely, or the next case would meet an open display
        // and keep the old size.
        EXPECT_EQ(SDL_WasInit(0), 0u);
        EXPECT_EQ(Video_GetDisplayBuffer(64000), nullptr);
    }
}

TEST(VideoOpen, FrameBufferIsZeroFilledWithFourSpareRows)
{
    ASSERT_EQ(Video_Open(1, 0), 1);
    const uint8_t *buffer = Video_GetDisplayBuffer(64000);
    ASSERT_NE(buffer, nullptr);
    size_t nonZero = 0;
    // Runs to VIDEO_BUFFER_SIZE, past the 64000 bytes of the 200 visible rows, so the spare rows
    // are covered too.
    for (uint32_t i = 0; i < VIDEO_BUFFER_SIZE; i++) nonZero += buffer[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    Video_Close();
}

TEST(VideoOpen, SecondOpenKeepsTheFirst)
{
    ASSERT_EQ(Video_Open(2, 0), 1);
    uint8_t *buffer = Video_GetDisplayBuffer(64000);
    SDL_Window *window = DisplayWindow();
    EXPECT_EQ(Video_Open(3, 1), 1);
    // Factor 0 is refused on a closed display but gives 1 here: an open display is reported before
    // the factor is judged.
    EXPECT_EQ(Video_Open(0, 0), 1);
    EXPECT_EQ(Video_GetDisplayBuffer(64000), buffer);
    EXPECT_EQ(DisplayWindow(), window);
    int width, height;
    SDL_RenderGetLogicalSize(SDL_GetRenderer(window), &width, &height);
    EXPECT_EQ(width, 320);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    Video_Close();
}

TEST(VideoPalette, SixBitComponentsWidenWithFullAlpha)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    // Index 1: red 0x00, green 0x20, blue 0x3F; index 2: 0xFF only counts its low 6 bits.
    const uint8_t colours[6] = {0x00, 0x20, 0x3F, 0xFF, 0x41, 0x10};
    // Six bits widen to eight by repeating the top two at the bottom: 0x20 becomes 0x80 + 2 =
    // 0x82, 0x3F becomes 0xFF, and 0x41 counts as 1 and becomes 4.
    Video_LoadPaletteRange(colours, 1, 2);
    uint8_t *screen = GFX_GetScreenBuffer(0);
    screen[0] = 1;
    screen[1] = 2;
    Video_PollAndPresent();
    Picture picture = ReadPresented();
    EXPECT_EQ(picture.at(0, 0), 0xFF0082FFu);
    EXPECT_EQ(picture.at(1, 0), 0xFFFF0441u);
    EXPECT_EQ(picture.at(2, 0), 0xFF000000u);   // index 0 not loaded: transparent black on black
    CloseDisplay();
}

TEST(VideoPalette, RangeLandsAtFirstAndStopsAtTheLastEntry)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    // Ten white triplets from 250 on: only 250..255 exist.
    std::vector<uint8_t> white(30, 63);
    Video_LoadPaletteRange(white.data(), 250, 10);
    Video_LoadPaletteRange(white.data(), 256, 1);
    // In 16 bits 0xFFFF + 10 wraps to 9; the low entries must keep their test colours all the
    // same.
    Video_LoadPaletteRange(white.data(), 0xFFFF, 10);
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 256; i++) screen[i] = static_cast<uint8_t>(i);
    Video_PollAndPresent();
    Picture picture = ReadPresented();
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(picture.at(i, 0), i >= 250 ? 0xFFFFFFFFu : TestColour(static_cast<uint8_t>(i))) << i;
    }
    CloseDisplay();
}

TEST(VideoPalette, EmptyRangeStillRedrawsTheWholeFrame)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    // Uses up the full redraw that loading the palette asked for; otherwise the pixel set below
    // would show at the next present.
    Video_PollAndPresent();
    // Drawn without marking anything dirty: only a full redraw shows it.
    GFX_GetScreenBuffer(0)[199 * 320 + 319] = 7;
    Video_PollAndPresent();
    EXPECT_EQ(ReadPresented().at(319, 199), TestColour(0));
    Video_LoadPaletteRange(nullptr, 0, 0);
    Video_PollAndPresent();
    EXPECT_EQ(ReadPresented().at(319, 199), TestColour(7));
    CloseDisplay();
}

TEST(VideoDisplayStart, ShakePresentsTheSpareRowsAndLargerStartsStopThere)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int x = 0; x < 320; x++) {
        screen[4 * 320 + x] = 9;     // row 4: the top row while shaken
        screen[203 * 320 + x] = 5;   // last spare row
    }
    // A start of 320 moves the picture by four rows, or 1280 pixels, so one unit is four pixels.
    // 321 and 0xFFFF are held at 320, where row 203 is the bottom row shown.
    for (uint16_t start : {320, 321, 0xFFFF}) {
        Video_SetDisplayStart(start);
        Video_PollAndPresent();
        Picture picture = ReadPresented();
        EXPECT_EQ(picture.at(0, 0), TestColour(9)) << start;
        EXPECT_EQ(picture.at(319, 199), TestColour(5)) << start;
    }
    Video_SetDisplayStart(0);
    Video_PollAndPresent();
    Picture picture = ReadPresented();
    EXPECT_EQ(picture.at(0, 4), TestColour(9));
    EXPECT_EQ(picture.at(0, 199), TestColour(0));
    CloseDisplay();
}

TEST(VideoFullScreen, TogglingTwiceReturnsToTheWindow)
{
    ASSERT_EQ(Video_Open(2, 0), 1);
    SDL_Window *window = DisplayWindow();
    Video_ToggleFullScreen();
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the mask finds either kind of full
    // screen.
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Video_ToggleFullScreen();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Video_ToggleFullScreen();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Video_Close();
}

TEST(VideoFullScreen, ConfigurationOpensFullScreenAndTheFirstToggleLeavesIt)
{
    // -3 shows that a value need not be 1 to count as on.
    for (const char *value : {"1", "-3"}) {
        TempTree tree;
        tree.write("tarmisol.ini", std::string("[tarmisol]\r\nfullscreen=") + value + "\r\n");
        ASSERT_TRUE(Config_Load());
        ASSERT_EQ(Video_Open(2, 0), 1);
        SDL_Window *window = DisplayWindow();
        EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u) << value;
        Video_ToggleFullScreen();
        EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u) << value;
        Video_Close();
        Config_Free();
    }
}
