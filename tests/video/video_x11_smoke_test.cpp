// One run through SDL's real X11 driver on a virtual X server: the picture
// drawn into screen 0 must reach the window.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scale/scale2x.h"
#include "tests/video/video_helpers.h"

namespace {

// A virtual X server of our own, on the first free display it finds.
struct VirtualServer {
    pid_t pid = -1;
    std::string display;

    bool start()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
                  "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        return !display.empty();
    }
    ~VirtualServer()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// The window's pixels as the X server holds them, through libX11 loaded at
// run time (the program itself never links it). The library stays loaded:
// SDL holds it too.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;

    bool take(Window window, int w, int h)
    {
        void *x11 = dlopen("libX11.so.6", RTLD_NOW);
        if (x11 == nullptr) return false;
        auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XCloseDisplay"));
        auto getImage = reinterpret_cast<XImage *(*)(Display *, Drawable, int, int, unsigned, unsigned, unsigned long,
                                                    int)>(dlsym(x11, "XGetImage"));
        bool ok = false;
        if (Display *display = openDisplay(nullptr)) {
            if (XImage *image = getImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap)) {
                width = w;
                height = h;
                rgb.resize(static_cast<size_t>(w) * h);
                for (int y = 0; y < h; y++) {
                    for (int x = 0; x < w; x++) rgb[static_cast<size_t>(y) * w + x] = XGetPixel(image, x, y) & 0xFFFFFF;
                }
                XDestroyImage(image);
                ok = true;
            }
            closeDisplay(display);
        }
        return ok;
    }
};

}  // namespace

// Compares the window with the wanted picture (RGB), reporting the first
// few differences.
static int CountWrongPixels(const std::vector<uint32_t> &want, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Screenshot shot;
    if (!SDL_GetWindowWMInfo(DisplayWindow(), &info) || info.subsystem != SDL_SYSWM_X11 ||
        !shot.take(info.info.x11.window, width, height)) {
        fprintf(stderr, "no screenshot of the window\n");
        return 1;
    }
    int wrong = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t expected = want[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            uint32_t got = shot.rgb[static_cast<size_t>(y) * width + x];
            if (got != expected && wrong++ < 5) fprintf(stderr, "pixel %d,%d is %06x, want %06x\n", x, y, got, expected);
        }
    }
    return wrong;
}

// The window manager's exposures postpone a redraw; a few ticks see it
// through.
static void PresentChange(int left, int top, int right, int bottom)
{
    for (int tick = 0; tick < 10; tick++) {
        GFX_MarkDirty(0, left, top, right, bottom);
        Video_PollAndPresent();
        SDL_Delay(20);
    }
}

// The X11 session runs in a child process that ends without the leak
// check: SDL's X11 and D-Bus libraries keep allocations past SDL_Quit that
// are not ours. The dummy-driver tests check the display's own leaks.
static int PresentPatternAndCountWrongPixels()
{
    if (!OpenDisplay(2, 0)) return 1;
    LoadTestPalette();
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            // Blocks of 40 by 25, single-pixel checks in the top left corner.
            uint8_t colour = static_cast<uint8_t>(x / 40 + (y / 25) * 8 + 1);
            if (x < 16 && y < 16) colour = (x + y) & 1 ? 250 : 251;
            screen[y * 320 + x] = colour;
        }
    }
    PresentChange(0, 0, 320, 200);
    std::vector<uint32_t> want(640 * 400);
    for (int y = 0; y < 400; y++) {
        for (int x = 0; x < 640; x++) want[y * 640 + x] = TestColour(screen[(y / 2) * 320 + x / 2]);
    }
    int wrong = CountWrongPixels(want, 640, 400);
    CloseDisplay();
    return wrong;
}

// Scale4x redraws bands of the texture that it locks in part: what the
// real renderer shows must still be Scale4x of the whole frame.
static int PresentScale4xChangesAndCountWrongPixels()
{
    if (!OpenDisplay(4, 1)) return 1;
    LoadTestPalette();
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int i = 0; i < 64000; i++) screen[i] = static_cast<uint8_t>((i % 320 / 9 + i / 320 / 7) % 3 * 20);
    PresentChange(0, 0, 320, 200);
    const int changes[][4] = {{0, 1, 320, 2}, {50, 3, 60, 4}, {50, 196, 60, 197}, {100, 150, 200, 199}, {7, 9, 8, 10}};
    for (const auto &c : changes) {
        for (int y = c[1]; y < c[3]; y++) {
            for (int x = c[0]; x < c[2]; x++) screen[y * 320 + x] = static_cast<uint8_t>((x / 2 + y) % 2 * 20 + 40);
        }
        PresentChange(c[0], c[1], c[2], c[3]);
    }
    std::vector<uint32_t> argb(64000);
    for (int i = 0; i < 64000; i++) argb[i] = TestColour(screen[i]);
    std::vector<uint32_t> want(1280 * 800);
    Scale_ScaleRows(4, want.data(), 1280 * 4, 0, argb.data(), 320 * 4, 4, 320, 200, 0, 200);
    int wrong = CountWrongPixels(want, 1280, 800);
    CloseDisplay();
    return wrong;
}

// Runs the session on the real X11 driver in a child process; true when
// every pixel was right.
static ::testing::AssertionResult RunX11Session(const VirtualServer &server, int (*session)())
{
    pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "no fork";
    if (child == 0) {
        setenv("DISPLAY", (":" + server.display).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        _exit(session() == 0 ? 0 : 1);
    }
    int status = -1;
    for (int wait = 0; wait < 600 && waitpid(child, &status, WNOHANG) == 0; wait++) usleep(100000);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return ::testing::AssertionFailure() << "the X11 session did not end";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << status;
}

TEST(VideoX11Smoke, TestPatternReachesTheWindowAtFactorTwo)
{
    VirtualServer server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(RunX11Session(server, PresentPatternAndCountWrongPixels));
}

TEST(VideoX11Smoke, Scale4xBandRedrawsKeepTheWindowWhole)
{
    VirtualServer server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(RunX11Session(server, PresentScale4xChangesAndCountWrongPixels));
}
