#include "frame/mouse.h"

#include "frame/input.h"
#include "frame/inputlog.h"
#include "gui/cursor.h"
#include "video/video.h"

#include <cassert>
#include <utility>

uint16_t g_mouseX = 160;
uint16_t g_mouseY = 100;
uint16_t g_mousePrevX;
uint16_t g_mousePrevY;
MouseRect g_mouseRegion = {0, 0, 319, 199};
uint8_t g_cursorHideCount = 1;
uint8_t g_cursorDisabled = 1;
uint16_t g_cursorBusy;
uint16_t g_cursorShieldFlags;
MouseRect g_cursorShieldRect;

static uint8_t s_mouseButtons;

void Mouse_Init()
{
    g_mouseX = 160;
    g_mouseY = 100;
    g_mousePrevX = 0;
    g_mousePrevY = 0;
    s_mouseButtons = 0;
    g_mouseRegion = {0, 0, 319, 199};
    g_cursorHideCount = 1;
    g_cursorDisabled = 1;
    g_cursorBusy = 0;
    g_cursorShieldFlags = 0;
    Input_ResetLog();
    Video_WarpPointer(160, 100);
}

// A button change becomes its button's event, the left one first when both
// changed (the stored state then holds both, so the right one gives no event
// of its own); no change is a mouse move.
static void Mouse_QueueEvent(uint8_t buttons)
{
    uint8_t changed = buttons ^ s_mouseButtons;
    if (changed == 0) {
        Input_HandleInput(KEY_MOUSE_MOVE);
        return;
    }
    s_mouseButtons = buttons;
    if (changed & 1) {
        Input_HandleInput(KEY_MOUSE_LEFT | ((buttons & 1) ? 0 : INPUT_RELEASE));
    } else {
        Input_HandleInput(KEY_MOUSE_RIGHT | ((buttons & 2) ? 0 : INPUT_RELEASE));
    }
}

void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right)
{
    uint8_t buttons = static_cast<uint8_t>((left != 0) | ((right != 0) << 1));
    if (g_cursorDisabled != 0) return;
    uint8_t mode = Input_GetLogMode();
    // The event is queued before the position is stored: a click carries the
    // last motion's position, which the back end always reports first.
    if (mode == INPUT_LOG_NONE) Mouse_QueueEvent(buttons);
    if (mode == INPUT_LOG_REPLAY) return;
    if (g_cursorBusy != 0) return;
    Mouse_HandleMovement(buttons, x, y);
}

void Mouse_HandleMovement(uint8_t buttons, uint16_t x, uint16_t y)
{
    g_cursorBusy = 1;
    g_mouseX = x;
    g_mouseY = y;
    if (Input_GetLogMode() == INPUT_LOG_RECORD) Mouse_QueueEvent(buttons);

    if (g_cursorHideCount == 0 && (x != g_mousePrevX || y != g_mousePrevY)) {
        const uint16_t both = CURSOR_SHIELD_ACTIVE | CURSOR_SHIELD_HID;
        if ((g_cursorShieldFlags & both) != both) Cursor_Hide();
        bool shielded = (g_cursorShieldFlags & CURSOR_SHIELD_ACTIVE) && Mouse_InRect(g_cursorShieldRect, x, y);
        if (shielded) {
            // Stays hidden until the outermost shield ends, wherever it goes.
            g_cursorShieldFlags |= CURSOR_SHIELD_HID;
        } else {
            Cursor_Show();
        }
    }
    g_mousePrevX = x;
    g_mousePrevY = y;
    g_cursorBusy = 0;
}

void Mouse_HandleMovementIfMoved(uint8_t buttons)
{
    if (g_mouseX == g_mousePrevX && g_mouseY == g_mousePrevY) return;
    Mouse_HandleMovement(buttons, g_mouseX, g_mouseY);
}

void Mouse_SetRegion(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left > 319) left = 319;
    if (right > 319) right = 319;
    if (top > 199) top = 199;
    if (bottom > 199) bottom = 199;
    g_mouseRegion = {left, top, right, bottom};
    Video_SetPointerBounds(left, right, top, bottom);
}

bool Mouse_InsideRegion(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    // Everything runs on one thread: a routine holding the guard never calls
    // this, and waiting for the guard here could never end.
    assert(g_cursorBusy == 0 && "Mouse_InsideRegion inside a cursor routine");
    return left <= g_mouseX && g_mouseX <= right && top <= g_mouseY && g_mouseY <= bottom;
}

uint8_t Mouse_GetButtons()
{
    return s_mouseButtons;
}

void Mouse_SetButtons(uint8_t buttons)
{
    s_mouseButtons = buttons;
}
