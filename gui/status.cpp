/*
 * Queues short texts by importance and scrolls them one after another into window 7. A call of
 * Status_PostMessage either files its text and perhaps starts a scroll or, while one runs, moves
 * it on by at most one row. The line therefore advances only when it is called, if need be with a
 * NULL format. Slots, step and hold time in s_status carry the scroll from call to call.
 */
#include "gui/status.h"

#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "gui/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t g_statusRedraw;

static StatusLine s_status;

const StatusLine *Status_Peek()
{
    return &s_status;
}

static constexpr uint16_t STATUS_WINDOW = 7;

static void Status_Empty(StatusSlot &slot)
{
    slot.text[0] = '\0';
    slot.importance = -1;
}

static void Status_Set(StatusSlot &slot, const char *text, int16_t importance)
{
    snprintf(slot.text, sizeof(slot.text), "%s", text);
    slot.importance = importance;
}

// Shows the composed lines from row `step` on; the call that draws step 0 also rotates the slots.
// At step 10 the old text, composed at row 13, lies 3 rows below the window's top; at step 0 the
// new one lies 2 rows below it.
static void Status_ScrollStep()
{
    uint16_t oldWindow = Window_Select(STATUS_WINDOW);
    if (g_statusRedraw) {
        ScreenId oldScreen = GFX_SelectScreen(1);
        Draw_FillRect(0, 0, SCREEN_WIDTH - 1, 23, g_curWindowBg);
        Text_Printf("%s", g_curWindowX * 8, 2, 12, 0, 0x12, s_status.slots[SLOT_NEXT].text);
        Text_Printf("%s", g_curWindowX * 8, 13, 12, 0, 0x12, s_status.slots[SLOT_SHOWN].text);
        GFX_SelectScreen(oldScreen);
        g_statusRedraw = 0;
    }

    Cursor_ShieldWindow(STATUS_WINDOW);
    int rows = g_curWindowHeight < 24 - s_status.step ? g_curWindowHeight : 24 - s_status.step;
    Draw_CopyScreenRegion(g_curWindowX, s_status.step, g_curWindowX, g_curWindowY, g_curWindowWidth, rows, 1, 0);
    Cursor_UnshieldWindow(STATUS_WINDOW);
    Window_Select(oldWindow);

    if (s_status.step != 0) {
        // With a more important text waiting, one step per call.
        if (s_status.slots[SLOT_PENDING].importance <= s_status.slots[SLOT_NEXT].importance) s_status.holdUntil = g_timerGUI + 1;
        s_status.step--;
        return;
    }

    StatusSlot &shown = s_status.slots[SLOT_SHOWN];
    StatusSlot &next = s_status.slots[SLOT_NEXT];
    StatusSlot &pending = s_status.slots[SLOT_PENDING];
    // One less than it was posted with, so a later text of the same importance outranks it and
    // need not wait out the hold.
    Status_Set(shown, next.text, next.importance > 0 ? static_cast<int16_t>(next.importance - 1) : next.importance);
    Status_Set(next, pending.text, pending.importance);
    Status_Empty(pending);
    g_statusRedraw = 1;
    // `next` now holds the former pending text; only if that outranks the shown one are the 900
    // ticks cut to 1.
    s_status.holdUntil = g_timerGUI + (next.importance <= shown.importance ? 900 : 1);
    s_status.scrolling = 0;
}

void Status_PostMessage(const char *format, int importanceArg, ...)
{
    // Taken as an int: the last parameter before the variable arguments must
    // not be a promoted type.
    const int16_t importance = static_cast<int16_t>(importanceArg);
    char text[80] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, importanceArg);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    StatusSlot &shown = s_status.slots[SLOT_SHOWN];
    StatusSlot &next = s_status.slots[SLOT_NEXT];
    StatusSlot &pending = s_status.slots[SLOT_PENDING];

    if (importance == -1) {
        for (StatusSlot &slot : s_status.slots) Status_Empty(slot);
        s_status.scrolling = 0;
        s_status.holdUntil = 0;
        return;
    }
    if (importance == -2) {
        // During a scroll the next text is already moving in and stays. A text posted at -2 is
        // itself never stored, since emptied slots stand at -1.
        if (!s_status.scrolling) Status_Empty(next);
        Status_Empty(pending);
    }

    if (s_status.scrolling) {
        if (text[0] != '\0' && strcmp(text, next.text) != 0 && pending.importance <= importance) {
            Status_Set(pending, text, importance);
        }
        if (s_status.holdUntil > g_timerGUI) return;
        Status_ScrollStep();
        return;
    }

    if (text[0] != '\0') {
        if (strcmp(text, shown.text) != 0 && strcmp(text, next.text) != 0 && strcmp(text, pending.text) != 0) {
            // On a tie the newer text goes first and the older one moves to pending, replacing
            // what waited there.
            if (next.importance <= importance) {
                pending = next;
                Status_Set(next, text, importance);
            } else if (pending.importance <= importance) {
                Status_Set(pending, text, importance);
            }
        }
    } else if (shown.text[0] == '\0' && next.text[0] == '\0') {
        // Otherwise an empty post goes on, and once the hold is over an empty next slot scrolls in
        // and clears the line.
        return;
    }

    if (shown.importance < next.importance || s_status.holdUntil <= g_timerGUI) {
        s_status.scrolling = 1;
        s_status.step = 10;
        s_status.holdUntil = 0;
    }
}
