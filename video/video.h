// Display and input back end on SDL2: the window, the frame buffer that is
// screen 0, the display palette, presentation on the display tick, and the
// translation of the window system's keys and pointer into scan codes and
// mouse reports. Opened once by start-up, closed last by Game_Shutdown; all on
// the main thread.
#pragma once

#include <cstdint>

constexpr uint32_t VIDEO_BUFFER_SIZE = 65280;   // 204 rows of 320: the frame and 4 spare rows

// Window and frame buffer.
uint8_t Video_Open(int32_t factor, int32_t filter);
void Video_Close();
uint8_t *Video_GetDisplayBuffer(uint32_t size);
void Video_SetDisplayStart(uint16_t start);
void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count);
void Video_ToggleFullScreen();

// The display tick, run by the timer at the frame rate.
void Video_PollAndPresent();
void Video_UpdateDirect();
// The filtered redraws at factors 2 to 4: "scale2x" over the changed rows,
// "hqx" over the whole frame.
void Video_UpdateScale2x();
void Video_UpdateHq();
void Video_DrawFrameRate(uint8_t *screen, uint16_t pitch);

// Keyboard. What a key event does: a scan code to send (0..255) or one of
// these actions.
enum VideoKeyAction : int32_t {
    VIDEO_KEY_NOTHING = -1,
    VIDEO_KEY_TOGGLE_FULLSCREEN = -2,
    VIDEO_KEY_TOGGLE_FRAMERATE = -3,
    VIDEO_KEY_UNMAPPED = -4,
};
int32_t Video_TranslateKey(int32_t keyCode, uint16_t modifiers, bool released);
void Video_HandleKey(int32_t keyCode, int32_t scanCode, uint16_t modifiers, bool released);

// Pointer: positions in logical units (those of the renderer's logical size)
// unless said otherwise.
void Video_HandlePointerMotion(int32_t x, int32_t y);
void Video_HandlePointerButton(uint8_t button, bool pressed);
void Video_ReportPointer();
// What the next report hands to the mouse state, in game units.
void Video_GetPointerReport(uint16_t *x, uint16_t *y, uint8_t *left, uint8_t *right);
// Bounds and warps in game units, inclusive bounds.
void Video_SetPointerBounds(uint16_t minX, uint16_t maxX, uint16_t minY, uint16_t maxY);
void Video_WarpPointer(uint16_t x, uint16_t y);
// Window position of a logical point for a renderer viewport (logical units)
// and output size (pixels).
void Video_MapLogicalToWindow(int viewX, int viewY, int viewWidth, int viewHeight,
                              int outputWidth, int outputHeight, int x, int y,
                              int *windowX, int *windowY);
