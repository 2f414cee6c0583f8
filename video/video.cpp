#include "video/video.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "frame/config.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "scale/hq.h"
#include "scale/scale2x.h"
#include "scale/yuv.h"

static uint8_t s_videoOpen;
static int32_t s_scaleFactor;
static int32_t s_scaleFilter;
static SDL_Window *s_window;
static SDL_Renderer *s_renderer;
static SDL_Texture *s_texture;
static uint8_t s_fullScreen;
static uint8_t *s_displayBuffer;
static uint16_t s_displayStart;
static uint32_t s_displayPalette[256];
static uint8_t s_fullRedraw;
static uint8_t s_pollBusy;

// The frame in ARGB as the Scale2x path last converted it: the scaler reads
// the pixels around a changed area from here, so only the change is converted.
static uint32_t s_scaledFrame[320 * 200];

static uint8_t s_showFrameRate;
static uint32_t s_frameTimes[16];
static uint8_t s_frameTimeIndex;

static uint16_t s_pointerMinX, s_pointerMaxX, s_pointerMinY, s_pointerMaxY;
static uint16_t s_pointerX, s_pointerY;
static uint8_t s_leftButton, s_rightButton;

// The largest display start: the four spare rows below the frame.
static constexpr uint16_t VIDEO_MAX_DISPLAY_START = 320;

// What a display sees when it opens, as at the program's start: display
// start 0, a black palette and converted frame, no overlay, the pointer at 0
// with no button held. A display opened again after a close starts here too.
static void Video_ResetState()
{
    s_displayStart = 0;
    std::memset(s_displayPalette, 0, sizeof(s_displayPalette));
    s_fullRedraw = 0;
    s_pollBusy = 0;
    std::memset(s_scaledFrame, 0, sizeof(s_scaledFrame));
    s_showFrameRate = 0;
    std::memset(s_frameTimes, 0, sizeof(s_frameTimes));
    s_frameTimeIndex = 0;
    s_pointerX = 0;
    s_pointerY = 0;
    s_leftButton = 0;
    s_rightButton = 0;
}

// Logical units per game unit: with a filter the renderer's logical size is
// the magnified picture, otherwise the frame itself.
static int32_t Video_LogicalScale()
{
    return s_scaleFilter == 0 ? 1 : s_scaleFactor;
}

// Releases the window objects and the frame buffer, whichever exist.
static void Video_Release()
{
    if (s_scaleFilter == 2) Scale_FreeYuvTable();
    free(s_displayBuffer);
    s_displayBuffer = nullptr;
    if (s_texture != nullptr) SDL_DestroyTexture(s_texture);
    s_texture = nullptr;
    if (s_renderer != nullptr) SDL_DestroyRenderer(s_renderer);
    s_renderer = nullptr;
    if (s_window != nullptr) SDL_DestroyWindow(s_window);
    s_window = nullptr;
}

// A failed open leaves SDL's other parts running: the sound opened before
// the display and is still playing.
static uint8_t Video_FailOpen()
{
    Video_Release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}

// A failed open takes down what it created, so that nothing is left behind
// and a later open starts from scratch.
uint8_t Video_Open(int32_t factor, int32_t filter)
{
    if (s_videoOpen) return 1;
    if (factor < 1 || factor > 4) {
        Log_Error("Incorrect screen magnification factor : %d\n", factor);
        return 0;
    }
    s_scaleFactor = factor;
    s_scaleFilter = filter;
    Video_ResetState();
    // Built for the "hqx" filter whatever the factor. Without it the hq
    // filters cannot run, and the display shows the nearest picture instead.
    if (filter == 2 && !Scale_BuildYuvTable()) {
        Log_Warning("Could not allocate the hqx colour table, using the nearest filter\n");
        s_scaleFilter = 0;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Log_Error("Could not initialize SDL: %s\n", SDL_GetError());
        return 0;
    }

    uint32_t flags = 0;
    s_fullScreen = 0;
    if (Config_GetInteger("fullscreen", 0) != 0) {
        s_fullScreen = 1;
        flags = SDL_WINDOW_FULLSCREEN;
    }
    if (SDL_CreateWindowAndRenderer(320 * factor, 200 * factor, flags, &s_window, &s_renderer) != 0) {
        Log_Error("Could not set resolution: %s\n", SDL_GetError());
        return Video_FailOpen();
    }
    SDL_SetWindowTitle(s_window, g_windowTitle);

    int32_t scale = Video_LogicalScale();
    int width = 320 * scale;
    int height = 200 * scale;

    s_displayBuffer = static_cast<uint8_t *>(calloc(VIDEO_BUFFER_SIZE, 1));
    if (s_displayBuffer == nullptr) {
        Log_Error("Could not allocate %d bytes of memory\n", static_cast<int>(VIDEO_BUFFER_SIZE));
        return Video_FailOpen();
    }
    if (SDL_RenderSetLogicalSize(s_renderer, width, height) != 0) {
        Log_Error("Could not set logical size: %s\n", SDL_GetError());
        return Video_FailOpen();
    }
    s_texture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (s_texture == nullptr) {
        Log_Error("Could not create texture: %s\n", SDL_GetError());
        return Video_FailOpen();
    }
    SDL_ShowCursor(0);
    SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);

    // 320 and 200, not 319 and 199: until the game sets its region the
    // pointer may reach the edge just past the picture.
    s_pointerMinX = 0;
    s_pointerMinY = 0;
    s_pointerMaxX = static_cast<uint16_t>(width);
    s_pointerMaxY = static_cast<uint16_t>(height);

    s_videoOpen = 1;
    return 1;
}

void Video_Close()
{
    s_videoOpen = 0;
    Video_Release();
    SDL_Quit();
}

uint8_t *Video_GetDisplayBuffer(uint32_t size)
{
    (void)size;
    return s_displayBuffer;
}

// Starts beyond the spare rows would present bytes past the buffer; they
// show the last possible frame instead.
void Video_SetDisplayStart(uint16_t start)
{
    s_displayStart = std::min(start, VIDEO_MAX_DISPLAY_START);
    s_fullRedraw = 1;
}

// The range is cut at entry 255: colours past the table are dropped.
void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count)
{
    s_fullRedraw = 1;
    if (colours == nullptr || first >= 256) return;
    count = std::min<uint16_t>(count, static_cast<uint16_t>(256 - first));
    for (uint16_t i = 0; i < count; i++) {
        uint32_t red = ((colours[3 * i] & 0x3Fu) * 65) >> 4;
        uint32_t green = ((colours[3 * i + 1] & 0x3Fu) * 65) >> 4;
        uint32_t blue = ((colours[3 * i + 2] & 0x3Fu) * 65) >> 4;
        s_displayPalette[first + i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
}

// The state flag flips even when the switch fails, so the next toggle asks
// for the other mode again.
void Video_ToggleFullScreen()
{
    if (SDL_SetWindowFullscreen(s_window, s_fullScreen ? 0 : SDL_WINDOW_FULLSCREEN) < 0) {
        Log_Warning("Failed to toggle full screen : %s\n", SDL_GetError());
    }
    s_fullScreen ^= 1;
}

// ---------------------------------------------------------------------------
// Presentation

// The part of the presented frame (game units) that the next redraw
// converts; false when it is the whole frame. The dirty rectangle is clamped
// to the frame, so that no writer's slip can reach outside the texture.
static bool Video_GetRedrawRect(SDL_Rect *rect)
{
    const uint16_t *dirty = GFX_PeekDirtyRect(0);
    if (s_fullRedraw || dirty == nullptr) return false;
    int left = std::min<int>(dirty[0], 320);
    int top = std::min<int>(dirty[1], 200);
    int right = std::min<int>(dirty[2], 320);
    int bottom = std::min<int>(dirty[3], 200);
    if (left == 0 && top == 0 && right == 320 && bottom == 200) return false;
    rect->x = left;
    rect->y = top;
    rect->w = std::max(right - left, 0);
    rect->h = std::max(bottom - top, 0);
    return true;
}

// Logs a failed lock; the caller then draws nothing.
static bool Video_LockTexture(const SDL_Rect *area, void **pixels, int *pitch)
{
    if (SDL_LockTexture(s_texture, area, pixels, pitch) == 0) return true;
    Log_Error("Could not set lock texture: %s\n", SDL_GetError());
    return false;
}

// The first presented row of the frame: the display start moves it.
static const uint8_t *Video_PresentedFrame()
{
    return s_displayBuffer + 4 * s_displayStart;
}

// Without a filter the texture is the frame. Only the changed area is
// locked, and every pixel of the locked area is written, since a streaming
// texture's lock does not promise the old contents.
void Video_UpdateDirect()
{
    if (!s_videoOpen) return;
    const uint8_t *source = Video_PresentedFrame();
    SDL_Rect area = {0, 0, 320, 200};
    bool partial = Video_GetRedrawRect(&area);
    if (area.w == 0 || area.h == 0) return;

    void *pixels;
    int pitch;
    if (!Video_LockTexture(partial ? &area : nullptr, &pixels, &pitch)) return;
    for (int y = 0; y < area.h; y++) {
        const uint8_t *in = source + (area.y + y) * 320 + area.x;
        uint32_t *out = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
        for (int x = 0; x < area.w; x++) out[x] = s_displayPalette[in[x]];
    }
    SDL_UnlockTexture(s_texture);
}

// The Scale2x family over the changed rows. A pixel's magnified block
// depends on its neighbours, once removed at factors 2 and 3 and twice at
// factor 4 (Scale2x of Scale2x), so the blocks around a change are made
// again too: otherwise the old edge stays on screen. The lock covers every
// row the scaler writes, which at factor 4 may lie outside the band.
void Video_UpdateScale2x()
{
    if (!s_videoOpen) return;
    const uint8_t *source = Video_PresentedFrame();
    uint32_t factor = static_cast<uint32_t>(s_scaleFactor);
    SDL_Rect area = {0, 0, 320, 200};
    if (Video_GetRedrawRect(&area)) {
        if (area.w == 0 || area.h == 0) return;
        int reach = factor == 4 ? 2 : 1;
        int left = std::max(area.x - reach, 0);
        int top = std::max(area.y - reach, 0);
        area.w = std::min(area.x + area.w + reach, 320) - left;
        area.h = std::min(area.y + area.h + reach, 200) - top;
        area.x = left;
        area.y = top;
    }

    for (int y = area.y; y < area.y + area.h; y++) {
        for (int x = area.x; x < area.x + area.w; x++) {
            s_scaledFrame[y * 320 + x] = s_displayPalette[source[y * 320 + x]];
        }
    }

    uint32_t top = static_cast<uint32_t>(area.y);
    uint32_t bottom = static_cast<uint32_t>(area.y + area.h);
    uint32_t firstRow, endRow;
    if (!Scale_WrittenRows(factor, 200, top, bottom, &firstRow, &endRow)) return;
    SDL_Rect rows = {0, static_cast<int>(firstRow), 320 * s_scaleFactor, static_cast<int>(endRow - firstRow)};
    void *pixels;
    int pitch;
    if (!Video_LockTexture(&rows, &pixels, &pitch)) return;
    Scale_ScaleRows(factor, pixels, static_cast<uint32_t>(pitch), firstRow, s_scaledFrame, 320 * 4, 4, 320, 200,
                    top, bottom);
    SDL_UnlockTexture(s_texture);
}

// The hq filters look at the whole frame on every redraw, straight from the
// palette indices.
void Video_UpdateHq()
{
    if (!s_videoOpen) return;
    void *pixels;
    int pitch;
    if (!Video_LockTexture(nullptr, &pixels, &pitch)) return;
    const uint8_t *source = Video_PresentedFrame();
    switch (s_scaleFactor) {
    case 2: Scale_Hq2x(source, 320, pixels, pitch, 320, 200, s_displayPalette); break;
    case 3: Scale_Hq3x(source, 320, pixels, pitch, 320, 200, s_displayPalette); break;
    case 4: Scale_Hq4x(source, 320, pixels, pitch, 320, 200, s_displayPalette); break;
    default: break;
    }
    SDL_UnlockTexture(s_texture);
}

// The renderer's output is not kept between presents, so every present
// clears it and copies the whole texture; only the texture is updated in
// part.
static void Video_PresentTexture()
{
    SDL_RenderClear(s_renderer);
    if (SDL_RenderCopy(s_renderer, s_texture, nullptr, nullptr) != 0) {
        Log_Error("SDL_RenderCopy failed : %s\n", SDL_GetError());
    }
    SDL_RenderPresent(s_renderer);
}

void Video_PollAndPresent()
{
    if (!s_videoOpen || s_pollBusy) return;
    s_pollBusy = 1;

    if (s_showFrameRate) Video_DrawFrameRate(s_displayBuffer, 320);

    bool redrawWanted = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            s_pollBusy = 0;
            Game_Shutdown();
            Sys_Exit(0);
        case SDL_WINDOWEVENT:
            // The picture already in the texture goes up again; the frame's
            // changes wait for the next tick.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Video_PresentTexture();
                redrawWanted = false;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Video_HandleKey(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                            event.type == SDL_KEYUP);
            break;
        case SDL_MOUSEMOTION:
            Video_HandlePointerMotion(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            Video_HandlePointerButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        default:
            break;
        }
    }

    if (!redrawWanted || (!GFX_IsDirty(0) && !s_fullRedraw)) {
        s_pollBusy = 0;
        return;
    }

    // Each path only fills the texture; the present below shows it.
    if (s_scaleFactor == 1 || s_scaleFilter == 0) {
        Video_UpdateDirect();
    } else if (s_scaleFilter == 1) {
        Video_UpdateScale2x();
    } else if (s_scaleFilter == 2) {
        Video_UpdateHq();
    } else {
        Log_Error("Unsupported scale filter\n");
    }

    Video_PresentTexture();
    GFX_ClearDirty(0);
    s_fullRedraw = 0;
    s_pollBusy = 0;
}

// ---------------------------------------------------------------------------
// Frame-rate overlay: 3 by 5 seven-segment digits in the top right corner.

// Segments: bit 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower left,
// 5 lower right, 6 bottom.
static constexpr uint8_t s_frameRateDigits[10] = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B, 0x25, 0x7F, 0x6F};

// For each cell of the digit box, the segments that light it.
static constexpr uint8_t s_frameRateCells[5][3] = {
    {0x03, 0x01, 0x05},
    {0x02, 0x00, 0x04},
    {0x1A, 0x08, 0x2C},
    {0x10, 0x00, 0x20},
    {0x50, 0x40, 0x60},
};

static void Video_DrawFrameRateDigit(uint8_t *screen, uint16_t pitch, int x, uint32_t digit)
{
    for (int row = 0; row < 5; row++) {
        uint8_t *line = screen + row * pitch + x;
        for (int column = 0; column < 3; column++) {
            line[column] = (s_frameRateCells[row][column] & s_frameRateDigits[digit]) ? 15 : 0;
        }
        line[3] = 0;
    }
}

// The value is the rate of the last 16 draws in thousandths of a draw per
// second. A slot of 0 means fewer than 16 draws so far.
void Video_DrawFrameRate(uint8_t *screen, uint16_t pitch)
{
    if (screen == nullptr) return;
    uint32_t nowMs = Timer_GetTimeMs();
    uint32_t old = s_frameTimes[s_frameTimeIndex];
    if (old != 0 && old != nowMs) {
        uint32_t elapsed = nowMs - old;
        if (elapsed > 16000000) {
            for (int row = 0; row < 5; row++) screen[row * pitch + 318] = 0;
        } else {
            uint32_t value = 16000000 / elapsed;
            int x = 316;
            for (;;) {
                Video_DrawFrameRateDigit(screen, pitch, x, value % 10);
                value /= 10;
                if (value == 0) break;
                x -= 4;
            }
            for (int row = 0; row < 5; row++) screen[row * pitch + x - 2] = 0;
        }
    }
    s_frameTimes[s_frameTimeIndex] = nowMs;
    s_frameTimeIndex = (s_frameTimeIndex + 1) & 15;
}

// ---------------------------------------------------------------------------
// Keyboard: key codes (the symbol in the user's layout) to PC XT set-1 scan
// codes. The navigation keys send the codes of the keypad keys in their
// places, so no code needs the 0xE0 prefix.

static constexpr std::array<uint8_t, 128> s_keyScanCodes = [] {
    std::array<uint8_t, 128> table{};
    table[8] = 0x0E;     // Backspace
    table[9] = 0x0F;     // Tab
    table[13] = 0x1C;    // Return
    table[27] = 0x01;    // Escape
    table[32] = 0x39;    // Space
    table[44] = 0x33;    // comma
    table[45] = 0x0C;    // minus
    table[46] = 0x34;    // full stop
    table[47] = 0x35;    // slash
    table[48] = 0x0B;    // 0
    for (int digit = 1; digit <= 9; digit++) table[48 + digit] = static_cast<uint8_t>(0x01 + digit);
    table[61] = 0x0D;    // equals
    table[92] = 0x2B;    // backslash
    table[96] = 0x29;    // grave accent
    constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; i++) {
        table['a' + i] = letters[i];
        table['A' + i] = letters[i];
    }
    table[127] = 0x53;   // Delete
    return table;
}();

static constexpr int32_t VIDEO_FIRST_EXTENDED_KEY = 0x40000039;   // Caps Lock

// Key codes 0x40000039 (Caps Lock) to 0x40000063 (keypad full stop).
static constexpr uint8_t s_keyScanCodesExtended[43] = {
    0x3A,                                                          // Caps Lock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,    // F1 to F10
    0x57, 0x58,                                                    // F11, F12
    0x00, 0x00, 0x00,                                              // Print Screen, Scroll Lock, Pause
    0x52, 0x00, 0x49, 0x00, 0x4F, 0x51,                            // Insert, Home, Page Up, -, End, Page Down
    0x4D, 0x4B, 0x50, 0x48,                                        // Right, Left, Down, Up
    0x00, 0x00, 0x37, 0x4A, 0x4E, 0x1C,                            // Num Lock, keypad / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,          // keypad 1 to 9
    0x52, 0x53,                                                    // keypad 0, keypad full stop
};

// Return with Alt, F11 and F8 belong to the display; the Shift keys are
// outside both tables. Key-down and key-up are translated independently.
int32_t Video_TranslateKey(int32_t keyCode, uint16_t modifiers, bool released)
{
    uint8_t release = released ? 0x80 : 0x00;
    switch (keyCode) {
    case SDLK_RETURN:
        if (modifiers & KMOD_ALT) return released ? VIDEO_KEY_NOTHING : VIDEO_KEY_TOGGLE_FULLSCREEN;
        return 0x1C | release;
    case SDLK_F11:
        return released ? VIDEO_KEY_NOTHING : VIDEO_KEY_TOGGLE_FULLSCREEN;
    case SDLK_F8:
        return released ? VIDEO_KEY_TOGGLE_FRAMERATE : VIDEO_KEY_NOTHING;
    case SDLK_RSHIFT:
        return 0x36 | release;
    case SDLK_LSHIFT:
        return 0x2A | release;
    default:
        break;
    }
    uint8_t code = 0;
    if (keyCode >= 0 && keyCode < 128) {
        code = s_keyScanCodes[keyCode];
    } else if (keyCode >= VIDEO_FIRST_EXTENDED_KEY && keyCode < VIDEO_FIRST_EXTENDED_KEY + 43) {
        code = s_keyScanCodesExtended[keyCode - VIDEO_FIRST_EXTENDED_KEY];
    }
    if (code == 0) return VIDEO_KEY_UNMAPPED;
    return code | release;
}

void Video_HandleKey(int32_t keyCode, int32_t scanCode, uint16_t modifiers, bool released)
{
    int32_t action = Video_TranslateKey(keyCode, modifiers, released);
    if (action >= 0) {
        Input_HandleScancode(static_cast<uint8_t>(action));
        return;
    }
    switch (action) {
    case VIDEO_KEY_TOGGLE_FULLSCREEN:
        Video_ToggleFullScreen();
        break;
    case VIDEO_KEY_TOGGLE_FRAMERATE:
        s_showFrameRate ^= 1;
        break;
    case VIDEO_KEY_UNMAPPED:
        Log_Warning("Unhandled key scancode=0x%X sym=0x%X %s\n", static_cast<unsigned>(scanCode),
                    static_cast<unsigned>(keyCode), SDL_GetKeyName(keyCode));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Pointer

void Video_MapLogicalToWindow(int viewX, int viewY, int viewWidth, int viewHeight,
                              int outputWidth, int outputHeight, int x, int y,
                              int *windowX, int *windowY)
{
    // Bars left and right: the height fills the output; otherwise the width.
    float scale = 1.0f;
    if (viewX != 0 && viewY == 0) {
        if (viewHeight > 0) scale = static_cast<float>(outputHeight) / static_cast<float>(viewHeight);
    } else {
        if (viewWidth > 0) scale = static_cast<float>(outputWidth) / static_cast<float>(viewWidth);
    }
    *windowX = static_cast<int>(static_cast<float>(x + viewX) * scale);
    *windowY = static_cast<int>(static_cast<float>(y + viewY) * scale);
}

// Moves the system pointer to a logical position.
static void Video_MovePointer(int x, int y)
{
    if (!s_videoOpen) return;
    SDL_Rect viewport = {0, 0, 0, 0};
    SDL_RenderGetViewport(s_renderer, &viewport);
    int outputWidth;
    int outputHeight;
    if (SDL_GetRendererOutputSize(s_renderer, &outputWidth, &outputHeight) != 0) {
        Log_Error("SDL_GetRendererOutputSize failed: %s\n", SDL_GetError());
        return;
    }
    int windowX;
    int windowY;
    Video_MapLogicalToWindow(viewport.x, viewport.y, viewport.w, viewport.h, outputWidth, outputHeight, x, y,
                             &windowX, &windowY);
    SDL_WarpMouseInWindow(s_window, windowX, windowY);
}

// A negative value goes to 0 even below a higher lower bound: the answering
// motion is then caught by the bound.
static int32_t Video_ClampPointerAxis(int32_t value, uint16_t min, uint16_t max)
{
    if (value < 0) return 0;
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// A motion outside the bounds is not reported: the system pointer goes back
// inside, and the motion that answers the move is.
void Video_HandlePointerMotion(int32_t x, int32_t y)
{
    int32_t clampedX = Video_ClampPointerAxis(x, s_pointerMinX, s_pointerMaxX);
    int32_t clampedY = Video_ClampPointerAxis(y, s_pointerMinY, s_pointerMaxY);
    if (clampedX == x && clampedY == y) {
        s_pointerX = static_cast<uint16_t>(x);
        s_pointerY = static_cast<uint16_t>(y);
        Video_ReportPointer();
        return;
    }
    Video_MovePointer(clampedX, clampedY);
}

// The report carries the last accepted motion, not the button event's own
// position.
void Video_HandlePointerButton(uint8_t button, bool pressed)
{
    if (button == SDL_BUTTON_LEFT) {
        s_leftButton = pressed ? 1 : 0;
    } else if (button == SDL_BUTTON_RIGHT) {
        s_rightButton = pressed ? 1 : 0;
    } else {
        return;
    }
    Video_ReportPointer();
}

void Video_GetPointerReport(uint16_t *x, uint16_t *y, uint8_t *left, uint8_t *right)
{
    int32_t scale = Video_LogicalScale();
    *x = static_cast<uint16_t>(s_pointerX / scale);
    *y = static_cast<uint16_t>(s_pointerY / scale);
    *left = s_leftButton;
    *right = s_rightButton;
}

void Video_ReportPointer()
{
    uint16_t x, y;
    uint8_t left, right;
    Video_GetPointerReport(&x, &y, &left, &right);
    Mouse_HandleHostEvent(x, y, left, right);
}

static uint16_t Video_GameToLogical(uint16_t value)
{
    return static_cast<uint16_t>(std::min<int32_t>(value * Video_LogicalScale(), 0xFFFF));
}

// At factor 2 the region 0..319 gives 0..638: the last logical column lies
// outside and is clamped.
void Video_SetPointerBounds(uint16_t minX, uint16_t maxX, uint16_t minY, uint16_t maxY)
{
    s_pointerMinX = Video_GameToLogical(minX);
    s_pointerMaxX = Video_GameToLogical(maxX);
    s_pointerMinY = Video_GameToLogical(minY);
    s_pointerMaxY = Video_GameToLogical(maxY);
}

void Video_WarpPointer(uint16_t x, uint16_t y)
{
    Video_MovePointer(Video_GameToLogical(x), Video_GameToLogical(y));
}
