// Stand-in for the mouse state until it is built: it keeps the position and
// queues button changes, with no cursor drawing and no input recording.
#include "frame/mouse.h"

#include "frame/input.h"
#include "video/video.h"

uint16_t g_mouseX = 160;
uint16_t g_mouseY = 100;
uint8_t g_cursorHideCount = 1;
uint8_t g_cursorDisabled = 1;

static uint8_t s_mouseButtons;

void Mouse_Init()
{
    g_mouseX = 160;
    g_mouseY = 100;
    s_mouseButtons = 0;
    g_cursorHideCount = 1;
    g_cursorDisabled = 1;
    Video_WarpPointer(160, 100);
}

void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right)
{
    uint8_t buttons = static_cast<uint8_t>((left != 0) | ((right != 0) << 1));
    if (g_cursorDisabled != 0) return;
    uint8_t changed = buttons ^ s_mouseButtons;
    if (changed != 0) {
        s_mouseButtons = buttons;
        if (changed & 1) {
            Input_HandleInput(KEY_MOUSE_LEFT | ((buttons & 1) ? 0 : INPUT_RELEASE));
        } else {
            Input_HandleInput(KEY_MOUSE_RIGHT | ((buttons & 2) ? 0 : INPUT_RELEASE));
        }
    } else {
        Input_HandleInput(KEY_MOUSE_MOVE);
    }
    g_mouseX = x;
    g_mouseY = y;
}
