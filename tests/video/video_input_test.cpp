/*
 * Checks how the display turns SDL key and mouse events into game key codes, window actions and
 * pointer reports. Where events are involved, a test queues them by hand, runs
 * Video_PollAndPresent to handle them, and reads the outcome from the window flags, the pointer
 * report, the screen or stderr. When the display moves the system pointer, the move appears as a
 * motion event in the same SDL queue, so a test must take or flush it before the next tick. The
 * report outlives a tick, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/video/video_helpers.h"
#include "tools/virtual_timer.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(VideoKeys, TranslationTable)
{
    constexpr int32_t toggle = VIDEO_KEY_TOGGLE_FULLSCREEN;
    constexpr int32_t overlay = VIDEO_KEY_TOGGLE_FRAMERATE;
    constexpr int32_t nothing = VIDEO_KEY_NOTHING;
    constexpr int32_t unmapped = VIDEO_KEY_UNMAPPED;
    // press is the result wanted when the last argument of Video_TranslateKey is false, release
    // the one when it is true.
    struct Case {
        int32_t key;
        uint16_t modifiers;
        int32_t press, release;
    };
    // For a mapped key the release is the press code with bit 7 set: 0x1E | 0x80 = 0x9E for 'a'.
    // Display keys answer on one edge only and give nothing on the other: full screen on the
    // press, the frame rate on the release of F8. Alt changes Return but not the keypad's Enter.
    // Different keys may share a code, as Up and keypad 8 do with 0x48.
    const Case cases[] = {
        {'a', 0, 0x1E, 0x9E},
        {'A', 0, 0x1E, 0x9E},
        {'z', KMOD_SHIFT, 0x2C, 0xAC},
        {SDLK_RETURN, 0, 0x1C, 0x9C},
        {SDLK_RETURN, KMOD_LALT, toggle, nothing},
        {SDLK_RETURN, KMOD_RALT, toggle, nothing},
        {SDLK_RETURN, KMOD_CTRL, 0x1C, 0x9C},
        {SDLK_KP_ENTER, KMOD_LALT, 0x1C, 0x9C},
        {SDLK_F8, 0, nothing, overlay},
        {SDLK_F11, 0, toggle, nothing},
        {SDLK_LSHIFT, 0, 0x2A, 0xAA},
        {SDLK_RSHIFT, 0, 0x36, 0xB6},
        {SDLK_ESCAPE, 0, 0x01, 0x81},
        {SDLK_BACKSPACE, 0, 0x0E, 0x8E},
        {SDLK_SPACE, 0, 0x39, 0xB9},
        {'0', 0, 0x0B, 0x8B},
        {'1', 0, 0x02, 0x82},
        {'9', 0, 0x0A, 0x8A},
        {'=', 0, 0x0D, 0x8D},
        {'`', 0, 0x29, 0xA9},
        {SDLK_DELETE, 0, 0x53, 0xD3},
        {SDLK_CAPSLOCK, 0, 0x3A, 0xBA},
        {SDLK_F1, 0, 0x3B, 0xBB},
        {SDLK_F10, 0, 0x44, 0xC4},
        {SDLK_F12, 0, 0x58, 0xD8},
        {SDLK_UP, 0, 0x48, 0xC8},
        {SDLK_KP_8, 0, 0x48, 0xC8},
        {SDLK_KP_7, 0, 0x47, 0xC7},
        {SDLK_END, 0, 0x4F, 0xCF},
        {SDLK_PAGEDOWN, 0, 0x51, 0xD1},
        {SDLK_INSERT, 0, 0x52, 0xD2},
        {SDLK_KP_MULTIPLY, 0, 0x37, 0xB7},
        {SDLK_KP_PERIOD, 0, 0x53, 0xD3},
        {SDLK_HOME, 0, unmapped, unmapped},
        {SDLK_LALT, 0, unmapped, unmapped},
        {SDLK_LCTRL, 0, unmapped, unmapped},
        {SDLK_NUMLOCKCLEAR, 0, unmapped, unmapped},
        {SDLK_KP_DIVIDE, 0, unmapped, unmapped},
        {';', 0, unmapped, unmapped},
        {'[', 0, unmapped, unmapped},
        {0x40000038, 0, unmapped, unmapped},   // just below the extended table
        {0x40000064, 0, unmapped, unmapped},   // just past it
        {128, 0, unmapped, unmapped},
        {-1, 0, unmapped, unmapped},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Video_TranslateKey(c.key, c.modifiers, false), c.press) << std::hex << c.key;
        EXPECT_EQ(Video_TranslateKey(c.key, c.modifiers, true), c.release) << std::hex << c.key;
    }
}

namespace {

// SDL_PushEvent copies the event into the queue, so a local one will do. The modifiers travel
// inside the event; no earlier Alt event is needed for Alt+Return.
void PushKey(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// The position is in logical units: game pixels with filter 0, window pixels with a filter. At
// factor 2 the point 320,200 therefore means 320,200 in the game with filter 0, but 160,100 with
// filter 1.
void PushMotion(int32_t x, int32_t y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// The event's own position stays 0,0, so a report that shows another position cannot have taken it
// from the button event.
void PushButton(uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    SDL_PushEvent(&event);
}

// The members stand in the order in which Video_GetPointerReport fills them, and the expected
// values below are written by position.
struct Report {
    uint16_t x, y;
    uint8_t left, right;
    bool operator==(const Report &) const = default;
};

// GoogleTest prints a failed comparison through this operator. The buttons are cast to int because
// a uint8_t would be written as a character.
std::ostream &operator<<(std::ostream &out, const Report &r)
{
    return out << r.x << "," << r.y << " left " << int(r.left) << " right " << int(r.right);
}

// Reads the state left by the last tick; it handles no events itself, so a pushed event has no
// effect here until Video_PollAndPresent has run.
Report LastReport()
{
    Report r{};
    Video_GetPointerReport(&r.x, &r.y, &r.left, &r.right);
    return r;
}

// The window position the system pointer was last moved to, if it was.
bool TakeWarp(int *x, int *y)
{
    // SDL_GETEVENT removes the event it returns, and SDL_PeepEvents does not pump new ones. It
    // takes the oldest queued motion, so motions pushed by the test must have been consumed by a
    // tick first. On false, x and y are left unwritten.
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) != 1) return false;
    *x = event.motion.x;
    *y = event.motion.y;
    return true;
}

}  // namespace

TEST(VideoKeys, DisplayKeysActInsideTheTick)
{
    ASSERT_TRUE(OpenDisplay(1, 0));
    SDL_Window *window = DisplayWindow();
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    Video_PollAndPresent();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    // Both releases must leave the window in full screen; if either edge toggled, the second check
    // would find it windowed.
    PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKey(SDL_KEYUP, SDLK_F11, SDL_SCANCODE_F11, 0);
    Video_PollAndPresent();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    PushKey(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11, 0);
    Video_PollAndPresent();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);

    // Left Alt is unmapped, so its press and its release each write one line, while the mapped 'a'
    // writes none.
    CaptureStderr();
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
    PushKey(SDL_KEYDOWN, 'a', SDL_SCANCODE_A, 0);
    Video_PollAndPresent();
    EXPECT_EQ(GetCapturedStderr(), "Unhandled key scancode=0xE2 sym=0x400000E2 Left Alt\n"
                                   "Unhandled key scancode=0xE2 sym=0x400000E2 Left Alt\n");
    CloseDisplay();
}

TEST(VideoKeys, ReleaseOfF8ShowsTheFrameRate)
{
    // The virtual clock is installed before the display opens, so that draw times come from it and
    // the rate is exact.
    VirtualTimer_Install(17);
    ASSERT_TRUE(OpenDisplay(1, 0));
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    PushKey(SDL_KEYDOWN, SDLK_F8, SDL_SCANCODE_F8, 0);
    Video_PollAndPresent();
    PushKey(SDL_KEYUP, SDLK_F8, SDL_SCANCODE_F8, 0);
    // A rate appears from the 17th draw on, once there are 16 intervals to measure: 16 * 16 ms =
    // 256 ms, and 16,000,000 / 256 = 62500. Eighteen ticks leave one to spare.
    for (int tick = 0; tick < 18; tick++) {
        VirtualTimer_Advance(16);
        Video_PollAndPresent();
    }
    // 16 draws 16 ms apart: 62500, whose last digit box (a 0) lights x 316.
    EXPECT_EQ(screen[316], 15);
    // The centre of the glyph is dark in a 0 and lit in an 8, which otherwise look alike.
    EXPECT_EQ(screen[2 * 320 + 317], 0);
    CloseDisplay();
}

TEST(VideoPointer, ReportsAreInGameUnitsInsideTheBounds)
{
    struct Step {
        int32_t x, y;
        Report want;
    };
    // The three steps run on one open display, so a refused motion is expected to repeat the
    // report of the step before it.
    struct Case {
        int32_t factor, filter;
        bool region;   // the game's region 0..319 by 0..199 is set first
        Step steps[3];
    };
    // Bounds are compared in logical units, before the division by the factor. At factor 3 the
    // right edge is 319 * 3 = 957; 958 is refused although 958 / 3 is also 319. An accepted
    // position is rounded down: 101,51 at factor 2 gives 50,25.
    const Case cases[] = {
        // Before a region is set the edges just past the picture count.
        {2, 0, false, {{320, 200, {320, 200, 0, 0}}, {0, 0, {0, 0, 0, 0}}, {160, 100, {160, 100, 0, 0}}}},
        {2, 1, false, {{101, 51, {50, 25, 0, 0}}, {640, 400, {320, 200, 0, 0}}, {1, 1, {0, 0, 0, 0}}}},
        {3, 1, true, {{957, 597, {319, 199, 0, 0}}, {958, 100, {319, 199, 0, 0}}, {-1, 5, {319, 199, 0, 0}}}},
        {4, 2, true, {{1276, 0, {319, 0, 0, 0}}, {1279, 0, {319, 0, 0, 0}}, {4, 799, {319, 0, 0, 0}}}},
        {1, 0, true, {{319, 199, {319, 199, 0, 0}}, {320, 199, {319, 199, 0, 0}}, {5, 5, {5, 5, 0, 0}}}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(OpenDisplay(c.factor, c.filter));
        if (c.region) Video_SetPointerBounds(0, 319, 0, 199);
        for (const Step &s : c.steps) {
            PushMotion(s.x, s.y);
            Video_PollAndPresent();
            // Left in the queue, it would count as a new motion in the next tick: 958,100 is
            // answered with 957,100, which would change the report to 319,33.
            SDL_FlushEvent(SDL_MOUSEMOTION);   // the answer to a refused motion
            EXPECT_EQ(LastReport(), s.want) << c.factor << "/" << c.filter << " at " << s.x << "," << s.y;
        }
        CloseDisplay();
    }
}

// With a filter the logical size is the window's, so the pointer goes back
// to the clamped logical position itself.
TEST(VideoPointer, MotionOutsideTheBoundsMovesThePointerBack)
{
    ASSERT_TRUE(OpenDisplay(3, 1));
    Video_SetPointerBounds(10, 319, 10, 199);   // 30..957 by 30..597
    struct Case {
        int32_t x, y, backX, backY;
    };
    // Each axis is clamped on its own. A position from 0 up to the low bound goes to that bound,
    // as 20 goes to 30, but a negative one goes to 0.
    const Case cases[] = {{958, 100, 957, 100}, {100, 600, 100, 597}, {-4, 50, 0, 50}, {20, 50, 30, 50}, {5, -7, 30, 0}};
    int x, y;
    for (const Case &c : cases) {
        PushMotion(c.x, c.y);
        Video_PollAndPresent();
        // This also removes the answer from the queue, so the next tick sees just the motion
        // pushed for it. Without the assertion, x and y would be read unset.
        ASSERT_TRUE(TakeWarp(&x, &y)) << c.x << "," << c.y;
        EXPECT_EQ(x, c.backX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.backY) << c.x << "," << c.y;
        EXPECT_EQ(LastReport(), (Report{0, 0, 0, 0}));
    }
    // The answering motion is inside and reported.
    PushMotion(957, 100);
    Video_PollAndPresent();
    // An accepted motion moves nothing, so the answer to a refused motion does not set off
    // another. The report is 957 / 3 = 319 and 100 / 3 = 33.
    EXPECT_FALSE(TakeWarp(&x, &y));
    EXPECT_EQ(LastReport(), (Report{319, 33, 0, 0}));
    CloseDisplay();
}

TEST(VideoPointer, ButtonsCarryTheLastAcceptedPosition)
{
    // All three events are handled in one tick. The press reports 100,60 halved, not the refused
    // position that came between.
    ASSERT_TRUE(OpenDisplay(2, 1));
    PushMotion(100, 60);
    PushMotion(2000, 2000);   // refused
    PushButton(SDL_BUTTON_LEFT, true);
    Video_PollAndPresent();
    SDL_FlushEvent(SDL_MOUSEMOTION);   // the answer to the refused motion
    EXPECT_EQ(LastReport(), (Report{50, 30, 1, 0}));
    // The middle and X1 buttons must not disturb the two that are reported; the X1 event is a
    // release, so it would show if it cleared either.
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    PushButton(SDL_BUTTON_X1, false);
    Video_PollAndPresent();
    EXPECT_EQ(LastReport(), (Report{50, 30, 1, 1}));
    PushButton(SDL_BUTTON_LEFT, false);
    Video_PollAndPresent();
    EXPECT_EQ(LastReport(), (Report{50, 30, 0, 1}));
    CloseDisplay();
}

TEST(VideoPointer, LogicalPointMapsThroughViewportAndOutput)
{
    struct Case {
        int viewX, viewY, viewWidth, viewHeight, outputWidth, outputHeight, x, y, windowX, windowY;
    };
    // The scale is the smaller of the two output-to-viewport ratios, and the viewport offset is
    // added before scaling. For 1920x1080 it is 1080 / 200 = 5.4, so x is (17 + 160) * 5.4 =
    // 955.8, cut to 955. For 1024x768 it is 3.2, so y is (20 + 100) * 3.2 = 384. An empty viewport
    // passes the point through.
    const Case cases[] = {
        {0, 0, 320, 200, 640, 400, 160, 100, 320, 200},      // filter 0, factor 2
        {0, 0, 640, 400, 640, 400, 320, 200, 320, 200},      // filter 1, factor 2
        {17, 0, 320, 200, 1920, 1080, 160, 100, 955, 540},   // bars left and right
        {0, 20, 320, 200, 1024, 768, 160, 100, 512, 384},    // bars above and below
        {0, 0, 0, 0, 640, 400, 7, 9, 7, 9},                  // no viewport yet
    };
    for (const Case &c : cases) {
        int x, y;
        Video_MapLogicalToWindow(c.viewX, c.viewY, c.viewWidth, c.viewHeight, c.outputWidth, c.outputHeight, c.x,
                                 c.y, &x, &y);
        EXPECT_EQ(x, c.windowX) << c.viewX << "," << c.viewY << " " << c.outputWidth;
        EXPECT_EQ(y, c.windowY) << c.viewX << "," << c.viewY << " " << c.outputWidth;
    }
}

TEST(VideoPointer, WarpTakesGameUnitsToTheWindow)
{
    // Factor, filter, then the window position wanted: game units times the factor, whatever the
    // filter, as in 160 * 3 = 480.
    const int cases[][4] = {{2, 0, 320, 200}, {2, 1, 320, 200}, {3, 2, 480, 300}, {1, 0, 160, 100}};
    for (const auto &c : cases) {
        ASSERT_TRUE(OpenDisplay(c[0], c[1]));
        Video_WarpPointer(160, 100);
        int x, y;
        // No tick runs in between, since it would consume the motion that the warp has just
        // queued.
        ASSERT_TRUE(TakeWarp(&x, &y));
        EXPECT_EQ(x, c[2]) << c[0] << "/" << c[1];
        EXPECT_EQ(y, c[3]) << c[0] << "/" << c[1];
        CloseDisplay();
    }
    // Closed: nothing moves.
    Video_WarpPointer(160, 100);
}
