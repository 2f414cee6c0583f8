#include "gui/cursor.h"

#include "frame/bytereader.h"
#include "frame/mouse.h"
#include "gui/gfx.h"
#include "gui/spritedraw.h"
#include "gui/window.h"
#include "video/video.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Fixed buffers big enough for any shape (a record's size is a u16) and any
// saved area (at most the whole screen), so nothing is allocated or can fail.
static uint8_t s_cursorShape[0x10000];
static uint8_t s_background[SCREEN_WIDTH * SCREEN_HEIGHT];
static bool s_hasShape;
static uint16_t s_hotX, s_hotY;
static uint16_t s_rows;      // from the header's second height byte
static uint16_t s_columns;   // 8-pixel columns: width / 8 + 2

// The saved area: x and width in 8-pixel columns, y and height in pixels;
// width 0 means nothing is saved.
static uint16_t s_savedX, s_savedY, s_savedWidth, s_savedHeight;

// Nothing on this thread can release the guard while we wait for it, so a
// routine that finds it held has been entered from inside another one: a
// fault of the caller, caught in debug builds. Otherwise it goes on, and puts
// back what it found.
static uint16_t Cursor_Lock()
{
    uint16_t held = g_cursorBusy;
    assert(held == 0 && "cursor routine entered inside another");
    g_cursorBusy = 1;
    return held;
}

static void Cursor_Unlock(uint16_t held)
{
    g_cursorBusy = held;
}

static void Cursor_Draw()
{
    if (!s_hasShape || GFX_GetScreenBuffer(0) == nullptr) return;
    int sx = g_mouseX - s_hotX;
    int sy = g_mouseY - s_hotY;
    // Two columns wider than the sprite, from the column boundary left of it,
    // so that the sprite at any pixel position lies inside.
    int column = sx < 0 ? 0 : sx >> 3;
    int y = std::max(sy, 0);
    int width = std::min<int>(s_columns, 40 - column);
    int height = std::min<int>(s_rows, SCREEN_HEIGHT - y);
    if (width > 0 && height > 0) {
        GFX_CopyDisplayToBuffer(column * 8, y, width * 8, height, s_background);
        s_savedX = static_cast<uint16_t>(column);
        s_savedY = static_cast<uint16_t>(y);
        s_savedWidth = static_cast<uint16_t>(width);
        s_savedHeight = static_cast<uint16_t>(height);
    }
    Draw_Sprite(0, s_cursorShape, sx, sy, 0, 0);
}

void Cursor_Hide()
{
    if (g_cursorDisabled == 1) return;
    if (g_cursorHideCount == 0 && s_savedWidth != 0) {
        GFX_CopyBufferToDisplay(s_savedX * 8, s_savedY, s_savedWidth * 8, s_savedHeight, s_background);
        s_savedWidth = 0;
    }
    if (g_cursorHideCount < 0xFF) g_cursorHideCount++;
}

void Cursor_Show()
{
    if (g_cursorDisabled == 1 || g_cursorHideCount == 0) return;
    if (--g_cursorHideCount == 0) Cursor_Draw();
}

void Cursor_HideLocked()
{
    if (g_cursorDisabled == 1) return;
    uint16_t held = Cursor_Lock();
    Cursor_Hide();
    Cursor_Unlock(held);
}

void Cursor_ShowLocked()
{
    if (g_cursorDisabled == 1) return;
    uint16_t held = Cursor_Lock();
    Cursor_Show();
    Cursor_Unlock(held);
}

void Cursor_ShieldRect(int x1, int y1, int x2, int y2)
{
    if (g_cursorDisabled == 1) return;
    // Every hotspot position from which the cursor would touch the area.
    MouseRect grown = {
        static_cast<uint16_t>(std::clamp(x1 + s_hotX - (s_columns - 1) * 8, 0, SCREEN_WIDTH - 1)),
        static_cast<uint16_t>(std::clamp(y1 + s_hotY - s_rows, 0, SCREEN_HEIGHT - 1)),
        static_cast<uint16_t>(std::clamp(x2 + s_hotX, 0, SCREEN_WIDTH - 1)),
        static_cast<uint16_t>(std::clamp(y2 + s_hotY, 0, SCREEN_HEIGHT - 1)),
    };
    uint16_t held = Cursor_Lock();
    MouseRect &r = g_cursorShieldRect;
    if (g_cursorShieldFlags == 0) {
        r = grown;
    } else {
        // A nested shield keeps the cursor off both areas.
        r = {std::min(r.left, grown.left), std::min(r.top, grown.top), std::max(r.right, grown.right),
             std::max(r.bottom, grown.bottom)};
    }
    if (!(g_cursorShieldFlags & CURSOR_SHIELD_HID) && Mouse_InRect(r, g_mouseX, g_mouseY)) {
        Cursor_Hide();
        g_cursorShieldFlags |= CURSOR_SHIELD_HID;
    }
    g_cursorShieldFlags |= CURSOR_SHIELD_ACTIVE;
    if ((g_cursorShieldFlags & CURSOR_SHIELD_DEPTH) < CURSOR_SHIELD_DEPTH) g_cursorShieldFlags++;
    Cursor_Unlock(held);
}

void Cursor_UnshieldRect()
{
    if (g_cursorDisabled == 1) return;
    uint16_t held = Cursor_Lock();
    if ((g_cursorShieldFlags & CURSOR_SHIELD_DEPTH) != 0) {
        g_cursorShieldFlags--;
        if ((g_cursorShieldFlags & CURSOR_SHIELD_DEPTH) == 0) {
            if (g_cursorShieldFlags & CURSOR_SHIELD_HID) Cursor_Show();
            g_cursorShieldFlags = 0;
        }
    }
    Cursor_Unlock(held);
}

void Cursor_ShieldWindow(uint16_t row)
{
    if (row >= WINDOW_COUNT) return;
    const Window &w = g_windows[row];
    int x1 = w.x * 8;
    Cursor_ShieldRect(x1, w.y, x1 + w.width * 8 - 1, w.y + w.height - 1);
}

void Cursor_UnshieldWindow(uint16_t row)
{
    if (row >= WINDOW_COUNT) return;
    Cursor_UnshieldRect();
}

void Cursor_MoveTo(uint16_t x, uint16_t y)
{
    if (g_cursorDisabled == 1) return;
    uint16_t held = Cursor_Lock();
    const MouseRect &region = g_mouseRegion;
    x = std::clamp(x, region.left, std::max(region.left, region.right));
    y = std::clamp(y, region.top, std::max(region.top, region.bottom));
    g_mouseX = x;
    g_mouseY = y;
    Video_WarpPointer(x, y);
    if (x != g_mousePrevX || y != g_mousePrevY) {
        Cursor_Hide();
        Cursor_Show();
    }
    Cursor_Unlock(held);
}

void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const Sprite *sprite)
{
    if (sprite == nullptr || g_cursorDisabled != 0) return;
    uint16_t size = Read_LE16(sprite + 6);
    if (size < SPRITE_HEADER_SIZE) return;
    uint16_t held = Cursor_Lock();
    Cursor_Hide();
    std::memcpy(s_cursorShape, sprite, size);
    s_hasShape = true;
    s_hotX = hotX;
    s_hotY = hotY;
    s_rows = sprite[5];
    s_columns = static_cast<uint16_t>(Read_LE16(sprite + 3) / 8 + 2);
    Cursor_Show();
    Cursor_Unlock(held);
}
