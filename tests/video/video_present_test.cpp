/*
 * Checks what a display tick puts on the window, and when. The tests write pixels straight into
 * screen 0, mark a rectangle dirty, run Video_PollAndPresent and compare the picture read back
 * from the renderer with the frame. Writing and marking are separate steps, so a test can change
 * pixels without announcing them and see whether the tick picked them up. The remaining tests
 * cover exposure, an unknown filter, a closed display and the quit event.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/video/video_helpers.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Changes the whole frame but marks nothing dirty; the caller decides what the tick is told.
void Fill(uint8_t colour)
{
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 64000; i++) screen[i] = colour;
}

// Every output pixel shows the frame pixel under it, each frame pixel
// covering factor x factor output pixels.
::testing::AssertionResult ShowsFrame(const Picture &picture, int factor)
{
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    // The size is checked first because the loops index by it. The empty picture that
    // ReadPresented returns without a renderer fails here.
    if (picture.width != 320 * factor || picture.height != 200 * factor) {
        return ::testing::AssertionFailure() << "picture " << picture.width << "x" << picture.height;
    }
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            // At factor 2, output pixel 21,41 lies over frame pixel 10,20, which is screen[20 *
            // 320 + 10]. The colours match only after LoadTestPalette.
            uint32_t want = TestColour(screen[(y / factor) * 320 + x / factor]);
            if (picture.at(x, y) != want) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << picture.at(x, y) << ", want " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void PushWindowEvent(uint8_t windowEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

}  // namespace

TEST(VideoTick, DirtyRectangleAloneIsConverted)
{
    for (int factor : {1, 2}) {
        ASSERT_TRUE(OpenDisplay(factor, 0));
        LoadTestPalette();
        Fill(1);
        Video_PollAndPresent();
        // Every pixel becomes 2 but only the rectangle is announced, so the 1s around it prove
        // that the rest was not converted again. Right and bottom are exclusive: column 30 and row
        // 40 keep the old colour.
        Fill(2);
        GFX_MarkDirty(0, 10, 20, 30, 40);
        Video_PollAndPresent();
        EXPECT_EQ(GFX_IsDirty(0), 0);
        Picture picture = ReadPresented();
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
                ASSERT_EQ(picture.at(x * factor, y * factor), TestColour(inside ? 2 : 1)) << x << "," << y;
            }
        }
        CloseDisplay();
    }
}

TEST(VideoTick, WholeRectangleOrPaletteChangeRedrawsEverything)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    Video_PollAndPresent();
    Fill(2);
    GFX_MarkDirty(0, 0, 0, 320, 200);
    Video_PollAndPresent();
    EXPECT_TRUE(ShowsFrame(ReadPresented(), 1));
    Fill(3);
    // The same colours are loaded again, so it is the load itself, not a difference in colour,
    // that brings the whole frame of 3s to the window although one pixel is marked.
    LoadTestPalette();
    GFX_MarkDirty(0, 5, 5, 6, 6);
    Video_PollAndPresent();
    EXPECT_TRUE(ShowsFrame(ReadPresented(), 1));
    CloseDisplay();
}

// The picture is only ever updated in the changed rectangle, so it stays
// whole only when the texture keeps what a lock did not touch.
TEST(VideoTick, RandomRectanglesKeepThePictureEqualToTheFrame)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(12345);
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 64000; i++) screen[i] = static_cast<uint8_t>(random());
    Video_PollAndPresent();
    for (int step = 0; step < 40; step++) {
        int left = static_cast<int>(random() % 320);
        int top = static_cast<int>(random() % 200);
        // Adding 1 keeps the rectangle from being empty, and the modulus keeps it on the screen:
        // left 319 gives random() % 1 = 0 and right 320.
        int right = left + 1 + static_cast<int>(random() % (320 - left));
        int bottom = top + 1 + static_cast<int>(random() % (200 - top));
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) screen[y * 320 + x] = static_cast<uint8_t>(random());
        }
        GFX_MarkDirty(0, left, top, right, bottom);
        Video_PollAndPresent();
        ASSERT_TRUE(ShowsFrame(ReadPresented(), 1)) << "step " << step;
    }
    CloseDisplay();
}

// The "nearest" filter leaves the magnification to the renderer; at factor
// 1 the other filters take the direct path too.
TEST(VideoTick, NearestOrFactorOnePresentsTheFrameMagnified)
{
    // Each pair is factor, filter.
    const int cases[][2] = {{1, 1}, {1, 2}, {2, 0}, {3, 0}, {4, 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(OpenDisplay(c[0], c[1]));
        LoadTestPalette();
        uint8_t *screen = GFX_GetScreenBuffer(0);
        // Horizontal neighbours differ by 7 and vertical ones by 320 * 7 + 1 = 2241, which is 193
        // modulo 256, so a picture shifted by one column or row fails.
        for (int i = 0; i < 64000; i++) screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
        Video_PollAndPresent();
        EXPECT_TRUE(ShowsFrame(ReadPresented(), c[0])) << c[0] << " " << c[1];
        for (int y = 50; y < 60; y++) {
            for (int x = 100; x < 140; x++) screen[y * 320 + x] = 200;
        }
        GFX_MarkDirty(0, 100, 50, 140, 60);
        Video_PollAndPresent();
        EXPECT_TRUE(ShowsFrame(ReadPresented(), c[0])) << c[0] << " " << c[1];
        CloseDisplay();
    }
}

TEST(VideoTick, ExposurePresentsTheOldPictureAndKeepsTheChange)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    LoadTestPalette();
    Fill(4);
    Video_PollAndPresent();
    Fill(6);
    GFX_MarkDirty(0, 0, 0, 320, 200);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Video_PollAndPresent();
    // The tick that handles the exposure shows the old 4s and leaves the rectangle dirty. Had it
    // cleared the mark, the 6s would not be drawn by the next tick.
    EXPECT_EQ(ReadPresented().at(160, 100), TestColour(4));
    EXPECT_EQ(GFX_IsDirty(0), 1);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED);   // other window events change nothing
    Video_PollAndPresent();
    EXPECT_EQ(ReadPresented().at(160, 100), TestColour(6));
    EXPECT_EQ(GFX_IsDirty(0), 0);
    CloseDisplay();
}

TEST(VideoTick, UnknownFilterAboveFactorOneDrawsNothingButClearsTheChange)
{
    // 3 is a filter number the display opens with but cannot draw above factor 1.
    ASSERT_TRUE(OpenDisplay(2, 3));
    LoadTestPalette();
    Fill(9);
    GFX_MarkDirty(0, 0, 0, 10, 10);
    CaptureStderr();
    Video_PollAndPresent();
    Video_PollAndPresent();
    // Two ticks write the message once. The change is cleared although nothing was drawn, and the
    // window stays black instead of showing colour 9.
    EXPECT_EQ(GetCapturedStderr(), "Unsupported scale filter\n");
    EXPECT_EQ(GFX_IsDirty(0), 0);
    EXPECT_EQ(ReadPresented().at(0, 0), 0xFF000000u);
    CloseDisplay();
}

TEST(VideoTick, NothingHappensWhileClosed)
{
    Video_PollAndPresent();
    ASSERT_TRUE(OpenDisplay(1, 0));
    CloseDisplay();
    Video_PollAndPresent();
    // With 0 as its argument SDL_WasInit returns the mask of all initialised subsystems, so
    // closing must have shut down every one.
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(VideoTickDeathTest, ClosingTheWindowShutsDownWithStatusZero)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, so it starts without the SDL state of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The tick must end the process itself. If it returned, _exit(3) would give a status other
    // than the 0 wanted, and the printed line would show why.
    EXPECT_EXIT(
        {
            OpenDisplay(1, 0);
            SDL_Event event{};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
            Video_PollAndPresent();
            fprintf(stderr, "tick returned\n");
            _exit(3);
        },
        testing::ExitedWithCode(0), "");
}
