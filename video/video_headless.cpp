// The display back end with no window system behind it: it keeps the
// contract (frame buffer, colour table, pointer bounds, events into the
// frame) for runs without a screen, and the tests drive it.
#include "video/video.h"
#include "video/video_headless.h"

#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/sys.h"
#include "gui/gfx.h"

#include <cstring>

static constexpr uint32_t HEADLESS_MAX_EVENTS = 256;

// In static memory, so that screen 0 exists also for code run without
// Video_Open (the drawing tests).
static uint8_t s_frameBuffer[VIDEO_BUFFER_SIZE];
static uint8_t s_open;
static uint8_t s_inPoll;
static bool s_failOpen;
static uint32_t s_colours[256];
static uint16_t s_displayStart;
static uint16_t s_bounds[4] = {0, 319, 0, 199};  // min x, max x, min y, max y
static uint32_t s_ticks;
static HeadlessEvent s_events[HEADLESS_MAX_EVENTS];
static uint32_t s_eventCount;
static uint32_t s_eventNext;

void VideoHeadless_Script(std::span<const HeadlessEvent> events)
{
    s_eventCount = 0;
    s_eventNext = 0;
    for (const HeadlessEvent &event : events) {
        if (s_eventCount == HEADLESS_MAX_EVENTS) break;
        s_events[s_eventCount++] = event;
    }
}

void VideoHeadless_FailOpen(bool fail) { s_failOpen = fail; }
uint32_t VideoHeadless_Ticks() { return s_ticks; }
uint32_t VideoHeadless_Colour(uint8_t index) { return s_colours[index]; }

uint8_t Video_Open(int factor, int filter)
{
    (void)filter;
    if (s_open) return 1;
    if (factor < 1 || factor > 4) {
        Log_Error("Incorrect screen magnification factor : %d\n", factor);
        return 0;
    }
    if (s_failOpen) return 0;
    std::memset(s_frameBuffer, 0, sizeof(s_frameBuffer));
    s_open = 1;
    s_ticks = 0;
    Video_SetPointerBounds(0, 319, 0, 199);
    return 1;
}

void Video_Close()
{
    s_open = 0;
}

uint8_t *Video_GetDisplayBuffer(uint32_t size)
{
    (void)size;
    return s_frameBuffer;
}

void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count)
{
    if (colours == nullptr || first >= 256) return;
    if (count > 256 - first) count = static_cast<uint16_t>(256 - first);
    for (uint16_t i = 0; i < count; i++) {
        uint32_t r = (colours[3 * i] & 63u) * 65 / 16;
        uint32_t g = (colours[3 * i + 1] & 63u) * 65 / 16;
        uint32_t b = (colours[3 * i + 2] & 63u) * 65 / 16;
        s_colours[first + i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void Video_SetDisplayStart(uint16_t n)
{
    s_displayStart = n > 320 ? 320 : n;
}

void Video_WarpPointer(uint16_t x, uint16_t y)
{
    (void)x;
    (void)y;
}

void Video_SetPointerBounds(uint16_t minX, uint16_t maxX, uint16_t minY, uint16_t maxY)
{
    s_bounds[0] = minX;
    s_bounds[1] = maxX;
    s_bounds[2] = minY;
    s_bounds[3] = maxY;
}

static void VideoHeadless_Deliver(const HeadlessEvent &event)
{
    switch (event.kind) {
        case HeadlessEventKind::Scancode:
            Input_HandleScancode(event.scancode);
            break;
        case HeadlessEventKind::Pointer:
            if (event.x < s_bounds[0] || event.x > s_bounds[1] || event.y < s_bounds[2] || event.y > s_bounds[3]) break;
            Mouse_HandleHostEvent(event.x, event.y, event.left, event.right);
            break;
        case HeadlessEventKind::Quit:
            Game_Shutdown();
            Sys_Exit(0);
            break;
    }
}

void Video_PollAndPresent()
{
    if (!s_open || s_inPoll) return;
    s_inPoll = 1;
    while (s_eventNext < s_eventCount && s_events[s_eventNext].tick <= s_ticks) {
        VideoHeadless_Deliver(s_events[s_eventNext++]);
    }
    // Nothing to present to; the picture counts as shown.
    if (GFX_IsDirty(0)) GFX_ClearDirty(0);
    s_ticks++;
    s_inPoll = 0;
}
