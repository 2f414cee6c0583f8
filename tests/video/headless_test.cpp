/*
 * Drives the display without a screen and checks what a caller can observe: widened palette
 * colours, failed opens, and scripted input delivered as polls advance a tick count. The display
 * is state shared between calls, so each test closes it again at its end.
 */
#include "frame/input.h"
#include "frame/mouse.h"
#include "video/video.h"
#include "video/video_headless.h"

#include <gtest/gtest.h>

TEST(HeadlessDisplay, PaletteEntriesWidenFromSixBits)
{
    const uint8_t colours[] = {0, 0, 0, 63, 63, 63, 64, 65, 127, 32, 16, 1};
    ASSERT_EQ(Video_Open(2, 0), 1);
    Video_LoadPaletteRange(colours, 10, 4);
    EXPECT_EQ(VideoHeadless_Colour(10), 0xFF000000u);
    EXPECT_EQ(VideoHeadless_Colour(11), 0xFFFFFFFFu);
    EXPECT_EQ(VideoHeadless_Colour(12), 0xFF0004FFu);  // masked to 6 bits: 0, 1, 63
    EXPECT_EQ(VideoHeadless_Colour(13), 0xFF824104u);  // 32 -> 130, 16 -> 65, 1 -> 4
    // Only entry 255 is left of the four asked for, and it takes the first colour, black.
    Video_LoadPaletteRange(colours, 255, 4);           // clamped at the table's end
    EXPECT_EQ(VideoHeadless_Colour(255), 0xFF000000u);
    Video_Close();
}

TEST(HeadlessDisplay, OpenFailsOnRequestOrWithABadFactor)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(Video_Open(5, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incorrect screen magnification factor : 5\n");
    VideoHeadless_FailOpen(true);
    EXPECT_EQ(Video_Open(2, 0), 0);
    VideoHeadless_FailOpen(false);
    EXPECT_EQ(Video_Open(2, 0), 1);
    EXPECT_EQ(Video_Open(2, 0), 1);  // already open
    Video_Close();
}

TEST(HeadlessDisplay, EventsArriveAtTheirTicksAndPointerBoundsHold)
{
    const HeadlessEvent events[] = {
        {0, HeadlessEventKind::Scancode, 0x1E, 0, 0, 0, 0},
        {2, HeadlessEventKind::Pointer, 0, 300, 10, 0, 0},   // outside the bounds below
        {2, HeadlessEventKind::Pointer, 0, 50, 60, 1, 0},
    };
    Video_PollAndPresent();  // closed: nothing
    ASSERT_EQ(Video_Open(2, 0), 1);
    Mouse_Init();
    g_cursorDisabled = 0;
    Video_SetPointerBounds(0, 200, 0, 199);
    VideoHeadless_Script(events);
    // The first poll after opening delivers tick 0, the key; the next finds nothing at tick 1.
    Video_PollAndPresent();
    EXPECT_EQ(Input_Wait(), 31);
    Video_PollAndPresent();
    EXPECT_FALSE(Input_IsInputAvailable());
    Video_PollAndPresent();
    // Both pointer events fall in the third poll, yet only the press inside the bounds leaves
    // input.
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_LEFT);
    EXPECT_FALSE(Input_IsInputAvailable());
    EXPECT_EQ(g_mouseX, 50);
    // The poll made while the display was closed is not counted.
    EXPECT_EQ(VideoHeadless_Ticks(), 3u);
    Video_Close();
}
