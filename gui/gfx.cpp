/*
 * Owns the work screens' memory, borrows the display buffer from the video layer, and copies
 * pixels between them. GFX_InitScreens must run before anything touches a buffer. Most calls take
 * a screen id that Screen_Resolve turns into an index, falling back on the selected screen. Copies
 * and clears that reach screen 0 also widen one dirty rectangle, which stays until GFX_ClearDirty
 * empties it; changes to work screens are not tracked.
 */
#include "gui/gfx.h"

#include "frame/log.h"
#include "gui/palette.h"
#include "video/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Screens 1..3 share one block; the spare bytes after each nominal size are
// where packed pictures wait to be decoded in place.
static constexpr uint32_t WORK_BLOCK_SIZE = 193281;
// Each offset is the previous one plus that screen's byte size below: 0 + 64500, then 64500 +
// 64000. The last screen ends at 128500 + 64781 = 193281, the block size, so all three constants
// must change together.
static constexpr uint32_t s_workOffsets[3] = {0, 64500, 128500};
static constexpr uint16_t s_screenByteSizes[4] = {64000, 64500, 64000, 64781};

static uint8_t *s_workBlock;
static uint8_t *s_screenPointers[4];
static ScreenId s_selectedScreen;
// Left and top start at the maximum and right and bottom at 0, so the first mark's min and max
// yield just that mark.
static uint16_t s_displayDirtyRect[4] = {0xFFFF, 0xFFFF, 0, 0};   // empty
static uint8_t s_displayDirty;

static int Screen_Resolve(ScreenId id)
{
    // Not only -1 but any id outside 0..3 means the selected screen, so the result is a valid
    // index.
    if (id < 0 || id > 3) return s_selectedScreen;
    return id;
}

bool GFX_InitScreens()
{
    memset(g_displayedPalette, 0xFF, sizeof(g_displayedPalette));
    // A repeated call keeps the existing block and the pixels in it.
    if (s_workBlock == nullptr) s_workBlock = static_cast<uint8_t *>(calloc(1, WORK_BLOCK_SIZE));
    if (s_workBlock == nullptr) {
        Log_Error("Could not allocate %u bytes of memory\n", static_cast<unsigned>(WORK_BLOCK_SIZE));
        return false;
    }
    s_screenPointers[0] = Video_GetDisplayBuffer(64000);
    for (int i = 0; i < 3; i++) s_screenPointers[i + 1] = s_workBlock + s_workOffsets[i];
    s_selectedScreen = 0;
    GFX_ClearDirty(0);   // the new frame starts with nothing to present
    return s_screenPointers[0] != nullptr;
}

void GFX_FreeScreens()
{
    // Only the work block is freed; the display buffer came from Video_GetDisplayBuffer and merely
    // has its pointer dropped.
    free(s_workBlock);
    s_workBlock = nullptr;
    for (uint8_t *&p : s_screenPointers) p = nullptr;
}

ScreenId GFX_SelectScreen(ScreenId id)
{
    ScreenId previous = s_selectedScreen;
    // An id outside 0..3 leaves the selection alone. Callers keep the returned id and pass it back
    // to restore the screen.
    if (id >= 0 && id <= 3) s_selectedScreen = id;
    return previous;
}

bool GFX_IsSelectedScreen(ScreenId id)
{
    return id == -1 || id == s_selectedScreen;
}

uint8_t *GFX_GetScreenBuffer(ScreenId id)
{
    return s_screenPointers[Screen_Resolve(id)];
}

uint16_t GFX_GetScreenBytes(ScreenId id)
{
    return s_screenByteSizes[Screen_Resolve(id)];
}

void GFX_GrowDirtyRect(int left, int top, int right, int bottom)
{
    left = std::clamp(left, 0, SCREEN_WIDTH);
    right = std::clamp(right, 0, SCREEN_WIDTH);
    top = std::clamp(top, 0, SCREEN_HEIGHT);
    bottom = std::clamp(bottom, 0, SCREEN_HEIGHT);
    // Tested after clamping, so a mark wholly off the screen adds nothing: left 330 and right 340
    // both become 320.
    if (left >= right || top >= bottom) return;
    s_displayDirty = 1;
    // One rectangle covers all marks, including untouched pixels between them: (10,10,20,20) and
    // (100,50,110,60) give (10,10,110,60).
    s_displayDirtyRect[0] = static_cast<uint16_t>(std::min<int>(left, s_displayDirtyRect[0]));
    s_displayDirtyRect[1] = static_cast<uint16_t>(std::min<int>(top, s_displayDirtyRect[1]));
    s_displayDirtyRect[2] = static_cast<uint16_t>(std::max<int>(right, s_displayDirtyRect[2]));
    s_displayDirtyRect[3] = static_cast<uint16_t>(std::max<int>(bottom, s_displayDirtyRect[3]));
}

void GFX_MarkDirty(ScreenId id, int left, int top, int right, int bottom)
{
    if (Screen_Resolve(id) != 0) return;
    GFX_GrowDirtyRect(left, top, right, bottom);
}

uint8_t GFX_IsDirty(ScreenId id)
{
    // Work screens have no tracking and always report dirty; GFX_PeekDirtyRect gives null for
    // them.
    return Screen_Resolve(id) == 0 ? s_displayDirty : 1;
}

const uint16_t *GFX_PeekDirtyRect(ScreenId id)
{
    return Screen_Resolve(id) == 0 ? s_displayDirtyRect : nullptr;
}

void GFX_ClearDirty(ScreenId id)
{
    if (Screen_Resolve(id) != 0) return;
    s_displayDirty = 0;
    s_displayDirtyRect[0] = 0xFFFF;
    s_displayDirtyRect[1] = 0xFFFF;
    s_displayDirtyRect[2] = 0;
    s_displayDirtyRect[3] = 0;
}

void GFX_PlotPixel(int x, int y, uint8_t colour)
{
    // A negative coordinate becomes a huge unsigned value, so one comparison checks both ends. The
    // plot marks nothing dirty; that is left to the caller.
    if (static_cast<unsigned>(x) >= SCREEN_WIDTH || static_cast<unsigned>(y) >= SCREEN_HEIGHT) return;
    GFX_GetScreenBuffer(-1)[y * SCREEN_WIDTH + x] = colour;
}

uint8_t GFX_ReadPixel(int x, int y)
{
    if (static_cast<unsigned>(x) >= SCREEN_WIDTH || static_cast<unsigned>(y) >= SCREEN_HEIGHT) return 0;
    return GFX_GetScreenBuffer(-1)[y * SCREEN_WIDTH + x];
}

// Cuts a copy's width and height so that neither rectangle leaves its
// screen (the rows after a screen belong to the next one), then marks the
// destination; false when nothing is left to copy.
static bool Copy_FitAndMark(int xSrc, int ySrc, int xDst, int yDst, int &width, int &height, ScreenId dst)
{
    // Expects corners that are already non-negative; both callers see to that first.
    width = std::min({width, SCREEN_WIDTH - xSrc, SCREEN_WIDTH - xDst});
    height = std::min({height, SCREEN_HEIGHT - ySrc, SCREEN_HEIGHT - yDst});
    if (width <= 0 || height <= 0) return false;
    GFX_MarkDirty(dst, xDst, yDst, xDst + width, yDst + height);
    return true;
}

void GFX_BlitRect(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                  ScreenId src, ScreenId dst, bool skipColour0)
{
    if (xSrc > 319 || ySrc > 199 || xDst > 319 || yDst > 199) return;
    // Cutting one rectangle shifts the other by the same amount, so pixels keep their partners:
    // xSrc -5, xDst 10, width 20 becomes xSrc 0, xDst 15, width 15.
    if (xSrc < 0) { width += xSrc; xDst -= xSrc; xSrc = 0; }
    if (ySrc < 0) { height += ySrc; yDst -= ySrc; ySrc = 0; }
    if (xDst < 0) { width += xDst; xSrc -= xDst; xDst = 0; }
    if (yDst < 0) { height += yDst; ySrc -= yDst; yDst = 0; }
    if (!Copy_FitAndMark(xSrc, ySrc, xDst, yDst, width, height, dst)) return;

    const uint8_t *from = GFX_GetScreenBuffer(src);
    uint8_t *to = GFX_GetScreenBuffer(dst);
    for (int row = 0; row < height; row++) {
        const uint8_t *s = from + (ySrc + row) * SCREEN_WIDTH + xSrc;
        uint8_t *d = to + (yDst + row) * SCREEN_WIDTH + xDst;
        if (!skipColour0) {
            // memmove, since source and destination may overlap within a row of the same screen.
            memmove(d, s, static_cast<size_t>(width));
            continue;
        }
        for (int i = 0; i < width; i++) {
            if (s[i] != 0) d[i] = s[i];
        }
    }
}

void GFX_CopyRect(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                  ScreenId src, ScreenId dst)
{
    if (xSrc > 319 || ySrc > 199 || xDst > 319) return;
    // Done while yDst may still be negative: yDst -10 with height 250 gives 210, which
    // Copy_FitAndMark later cuts to 200.
    if (yDst + height > SCREEN_HEIGHT) height = SCREEN_HEIGHT - yDst;
    if (yDst > 199 || height <= 0 || width < 1 || width > SCREEN_WIDTH) return;
    // Unlike GFX_BlitRect, a negative corner moves to 0 without shortening the copy or shifting
    // the other rectangle.
    xSrc = std::max(xSrc, 0);
    ySrc = std::max(ySrc, 0);
    xDst = std::max(xDst, 0);
    yDst = std::max(yDst, 0);
    if (!Copy_FitAndMark(xSrc, ySrc, xDst, yDst, width, height, dst)) return;

    const uint8_t *from = GFX_GetScreenBuffer(src);
    uint8_t *to = GFX_GetScreenBuffer(dst);
    // Full-width rows lie end to end, so a single memmove carries them all, overlap included.
    if (width == SCREEN_WIDTH) {
        memmove(to + yDst * SCREEN_WIDTH, from + ySrc * SCREEN_WIDTH, static_cast<size_t>(height) * SCREEN_WIDTH);
        return;
    }
    for (int row = 0; row < height; row++) {
        memmove(to + (yDst + row) * SCREEN_WIDTH + xDst, from + (ySrc + row) * SCREEN_WIDTH + xSrc,
                static_cast<size_t>(width));
    }
}

// The linear buffer's row stride is the clipped width, so a save and a
// restore of the same rectangle agree.
static bool Display_ClipArea(int &x, int &y, int &width, int &height)
{
    if (width <= 0 || height <= 0) return false;
    x = std::clamp(x, 0, SCREEN_WIDTH - 1);
    y = std::clamp(y, 0, SCREEN_HEIGHT - 1);
    // At x 300 a width of 40 becomes 20, and the buffer then holds rows of 20 bytes.
    width = std::min(width, SCREEN_WIDTH - x);
    height = std::min(height, SCREEN_HEIGHT - y);
    return true;
}

void GFX_CopyBufferToDisplay(int x, int y, int width, int height, const uint8_t *buffer)
{
    if (buffer == nullptr || !Display_ClipArea(x, y, width, height)) return;
    uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int row = 0; row < height; row++) {
        memcpy(screen + (y + row) * SCREEN_WIDTH + x, buffer + row * width, static_cast<size_t>(width));
    }
    GFX_GrowDirtyRect(x, y, x + width, y + height);
}

void GFX_CopyDisplayToBuffer(int x, int y, int width, int height, uint8_t *buffer)
{
    if (buffer == nullptr || !Display_ClipArea(x, y, width, height)) return;
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    for (int row = 0; row < height; row++) {
        memcpy(buffer + row * width, screen + (y + row) * SCREEN_WIDTH + x, static_cast<size_t>(width));
    }
}

void GFX_ZeroScreen(ScreenId id)
{
    // Clears only the visible 320 * 200 bytes; GFX_ZeroScreenBuffer also clears the spare ones,
    // such as the 500 after screen 1.
    memset(GFX_GetScreenBuffer(id), 0, 64000);
    GFX_MarkDirty(id, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

void GFX_ZeroScreenBuffer(ScreenId id)
{
    memset(GFX_GetScreenBuffer(id), 0, GFX_GetScreenBytes(id));
    GFX_MarkDirty(id, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

// An upper bound for the bytes GFX_CopyDisplayToBuffer writes for the same size. The largest
// result, 64000, fits 16 bits.
uint16_t GFX_GetClampedArea(int width, int height)
{
    width = std::clamp(width, 1, SCREEN_WIDTH);
    height = std::clamp(height, 1, SCREEN_HEIGHT);
    return static_cast<uint16_t>(width * height);
}
