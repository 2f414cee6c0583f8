/*
 * Builds widgets, keeps them in linked lists, paints them and turns input into clicks on them. A
 * screen passes its list head to the input scan once per loop pass. The scan takes at most one
 * input code, merges it with the mouse buttons into an event word and walks the list, matching
 * that word against the trigger bits in the widgets' flags. A match updates the look, repaints if
 * it changed and may call the click procedure. Button state, the captured widget and the last list
 * head stay in statics between calls, so a widget must be forgotten when it is freed.
 */
#include "gui/widget.h"

#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/sys.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/panel.h"
#include "gui/spritedraw.h"
#include "gui/text.h"
#include "gui/tiles.h"
#include "gui/window.h"

#include <array>
#include <cstdlib>

// Holds just the held bits, 0x0200 for the left button and 0x2000 for the right; the scan derives
// the press, release and not-held bits at each call.
static uint16_t s_widgetButtonState;
// The widget that took the last press or shortcut. The next scan starts at it, and with
// WIDGET_CAPTURE set it also ends there, so no other widget fires until the buttons are up.
static Widget *s_widgetCaptured;
static const Widget *s_widgetLastList;
// Set when a list changes behind an unchanged head, which comparing heads alone would miss; the
// next scan then drops the capture and repaints the list.
static uint8_t s_widgetListsChanged;

// Event word bits: per button pressed, held, released, not held.
static constexpr uint16_t EVENT_PRESS = 0x1100;
static constexpr uint16_t EVENT_HELD = 0x2200;
static constexpr uint16_t EVENT_IDLE = 0x8800;

// The first character of a label to the key number that becomes its shortcut.
static constexpr std::array<uint8_t, 206> s_charToKey = [] {
    std::array<uint8_t, 206> t{};
    t[8] = 15; t[9] = 16; t[13] = 43; t[27] = 110;
    const uint8_t punctuation[] = {61, 2, 41, 4, 5, 6, 8, 41, 10, 11, 100, 106, 53, 12, 54, 95};
    for (int i = 0; i < 16; i++) t[32 + i] = punctuation[i];
    t['0'] = 11;
    for (int i = 1; i <= 9; i++) t['0' + i] = static_cast<uint8_t>(1 + i);
    const uint8_t afterDigits[] = {40, 40, 53, 13, 54, 65, 3};
    for (int i = 0; i < 7; i++) t[58 + i] = afterDigits[i];
    const uint8_t letters[26] = {31, 50, 48, 33, 19, 34, 35, 36, 24, 37, 38, 39, 52,
                                 51, 25, 26, 17, 20, 32, 21, 23, 49, 18, 47, 22, 46};
    // Both cases share a key: 'A' and 'a' give 31.
    for (int i = 0; i < 26; i++) t['A' + i] = t['a' + i] = letters[i];
    t[91] = t[123] = 27; t[92] = t[124] = 29; t[93] = t[125] = 28;
    t[94] = 7; t[95] = 12; t[96] = t[126] = 1;
    for (int start : {143, 153, 163, 188}) {
        for (int i = 0; i < 10; i++) t[start + i] = static_cast<uint8_t>(121 - i);
    }
    t[173] = 76; t[174] = 75; t[175] = 86; t[176] = 84; t[177] = 81; t[179] = 89;
    t[180] = 97; t[181] = 79; t[183] = 85; t[184] = 83; t[185] = 80;
    for (int i = 0; i < 8; i++) t[198 + i] = static_cast<uint8_t>(65 + i);
    return t;
}();

// Characters without an entry, and those from 206 up, give 0, which the input scan never matches.
uint16_t Widget_KeyForChar(uint16_t c)
{
    return c < s_charToKey.size() ? s_charToKey[c] : 0;
}

// An index outside the window table falls back to window 0 instead of reading past the array.
static const Window &Widget_Window(const Widget *w)
{
    return g_windows[w->windowIndex < WINDOW_COUNT ? w->windowIndex : 0];
}

// Window x and width count units of 8 pixels, while y and height are in pixels. With a window at x
// 2 and width 10, a widget at x -10 starts at -10 + 80 + 16 = 86.
WidgetRect Widget_GetRect(const Widget *w)
{
    const Window &win = Widget_Window(w);
    int left = w->x + (w->x < 0 ? win.width * 8 : 0) + win.x * 8;
    int top = w->y + (w->y < 0 ? win.height : 0) + win.y;
    return {left, top, left + w->width - 1, top + w->height - 1};
}

// The zero fill matters: a new widget has no next, no click procedure, window 0 and draw mode 0
// until something sets them.
void *Widget_AllocateRecord(size_t size)
{
    void *p = calloc(1, size);
    if (p == nullptr) {
        Log_Error("Widget_Allocate(): out of memory\n");
        Sys_Exit(1);
    }
    return p;
}

Widget *Widget_Allocate()
{
    return static_cast<Widget *>(Widget_AllocateRecord(sizeof(Widget)));
}

// With a sprite, the size comes from the sprite; for negative ids width and height stay 0 and the
// caller must set them. Id -1 matches no branch, so the draw modes stay 0.
Widget *Widget_Create(uint16_t index, uint16_t shortcutKey, int16_t x, int16_t y, int16_t spriteId, uint16_t stringId)
{
    Widget *w = Widget_Allocate();
    w->index = index;
    w->shortcutKey = shortcutKey;
    w->shortcutKey2 = shortcutKey;
    w->fgNormal = 15;
    w->bgNormal = 12;
    w->fgSelected = 11;
    w->bgSelected = 12;
    w->stringId = stringId;
    w->x = x;
    w->y = y;
    // Click only, press look and capture, triggered by the release of either button (0x0400 and
    // 0x4000).
    w->flags = 0x4445;

    auto allLooks = [w](uint8_t mode, WidgetDrawProc proc) {
        w->drawModeNormal = w->drawModeSelected = w->drawModePressed = mode;
        w->drawParamNormal.proc = w->drawParamSelected.proc = w->drawParamPressed.proc = proc;
    };
    if (spriteId >= 0) {
        allLooks(1, nullptr);
        const Sprite *sprite = Sprites_Get(static_cast<uint16_t>(spriteId));
        w->drawParamNormal.sprite = sprite;
        // The pressed look takes the next sprite id; for sprite 25 the selected look shows 26 as
        // well.
        w->drawParamSelected.sprite = spriteId == 25 ? Sprites_Get(26) : sprite;
        w->drawParamPressed.sprite = Sprites_Get(static_cast<uint16_t>(spriteId + 1));
        if (sprite != nullptr) {
            w->width = Sprites_QueryWidth(sprite);
            w->height = Sprites_QueryHeight(sprite);
        }
    } else if (spriteId == -2) {
        allLooks(4, Widget_PaintLabelButton);
    } else if (spriteId == -3) {
        allLooks(4, Widget_PaintProductionButton);
        const char *label = stringId != 0 ? String_Get(stringId) : nullptr;
        if (label != nullptr) {
            // The label's first character replaces the key passed in, which stays valid as
            // shortcutKey2. String 30 instead gets 110 there, the number the table holds for
            // character 27.
            w->shortcutKey = Widget_KeyForChar(static_cast<uint8_t>(label[0]));
            if (stringId == 30) w->shortcutKey2 = 110;
        }
    } else if (spriteId == -4) {
        allLooks(4, Widget_PaintPortraitButton);
    }
    return w;
}

// A null table gives an empty list. The casts to int16_t let the unsigned table columns hold
// negative positions: 65526 becomes -10, counted from the far edge.
Widget *Widget_BuildList(const WidgetTemplate *rows)
{
    Widget *list = nullptr;
    for (const WidgetTemplate *row = rows; row != nullptr && row->index >= 0; row++) {
        Widget *w = Widget_Create(static_cast<uint16_t>(row->index), row->shortcutKey, static_cast<int16_t>(row->x),
                                  static_cast<int16_t>(row->y), row->spriteId, row->stringId);
        if (row->spriteId < 0) {
            w->width = row->width;
            w->height = row->height;
        }
        w->clickProc = row->clickProc;
        // Replaces the defaults of Widget_Create entirely, so a row must name its own triggers.
        w->flags = row->flags;
        list = Widget_ListInsertSorted(list, w);
    }
    return list;
}

Widget *Widget_ListAppend(Widget *list, Widget *w)
{
    s_widgetListsChanged = 1;
    if (w == nullptr) return list;
    // Cuts off whatever followed w, so a chain passed in adds just its first widget.
    w->next = nullptr;
    if (list == nullptr) return w;
    Widget *last = list;
    while (last->next != nullptr) last = last->next;
    last->next = w;
    return list;
}

// Returns the head, which the caller must store because it may change. A widget goes before those
// of equal index, so rows sharing an index end up in reverse order. A new head needs no change
// mark, as the scan sees a different list pointer. Into an empty list w goes as it is, so its next
// must already be null.
Widget *Widget_ListInsertSorted(Widget *list, Widget *w)
{
    if (w == nullptr) return list;
    if (list == nullptr) return w;
    if (w->index <= list->index) {
        w->next = list;
        return w;
    }
    Widget *prev = list;
    while (prev->next != nullptr && prev->next->index < w->index) prev = prev->next;
    w->next = prev->next;
    prev->next = w;
    s_widgetListsChanged = 1;
    return list;
}

// Index 0 means the head of the list, whatever index that widget has.
Widget *Widget_FindByIndex(Widget *list, uint16_t index)
{
    if (index == 0) return list;
    for (Widget *w = list; w != nullptr; w = w->next) {
        if (w->index == index) return w;
    }
    return nullptr;
}

Widget *Widget_ListNext(Widget *w)
{
    return w != nullptr ? w->next : nullptr;
}

// Neither unlinks nor frees. Clearing the remembered head makes the scan treat a new list that
// lands at the same address as new.
void Widget_Forget(const Widget *w)
{
    if (w == nullptr) return;
    if (s_widgetCaptured == w) s_widgetCaptured = nullptr;
    if (s_widgetLastList == w) s_widgetLastList = nullptr;
}

// Pressed wins over selected, and selected over normal. When the display is the selected screen,
// the cursor is shielded around the drawing.
void Widget_Paint(Widget *w)
{
    if (w == nullptr) return;
    const WidgetRect r = Widget_GetRect(w);
    const bool onDisplay = GFX_IsSelectedScreen(0);

    if (w->flags & WIDGET_HIDDEN) {
        if (!(w->flags & WIDGET_GREY_WHEN_HIDDEN)) return;
        if (onDisplay) Cursor_ShieldRect(r.left, r.top, r.left + w->width, r.top + w->height);
        Draw_Sprite(-1, w->drawParamNormal.sprite, r.left, r.top, w->windowIndex, 0);
        Draw_StippleRect(r.left, r.top, w->width, w->height, 12);
        if (onDisplay) Cursor_UnshieldRect();
        return;
    }

    uint8_t mode;
    const WidgetDrawParam *param;
    uint8_t fg, bg;
    if (w->state & 0x04) {
        mode = w->drawModePressed; param = &w->drawParamPressed; fg = w->fgPressed; bg = w->bgPressed;
    } else if (w->state & WIDGET_STATE_SELECTED) {
        mode = w->drawModeSelected; param = &w->drawParamSelected; fg = w->fgSelected; bg = w->bgSelected;
    } else {
        mode = w->drawModeNormal; param = &w->drawParamNormal; fg = w->fgNormal; bg = w->bgNormal;
    }
    if (mode == 0) return;
    if (mode == 4) {
        // Runs before any shielding here, so the procedure gets no cursor shield from this method.
        if (param->proc != nullptr) param->proc(w);
        return;
    }

    if (onDisplay) Cursor_ShieldRect(r.left, r.top, r.right, r.bottom);
    switch (mode) {
    case 1: Draw_Sprite(-1, param->sprite, r.left, r.top, w->windowIndex, DRAWSPRITE_TABLE, g_houseRemap, 1); break;
    case 2: Text_DrawPlain(param->text, r.left, r.top, fg, bg); break;
    case 3: GFX_DrawIconTile(param->tile, r.left, r.top, 0); break;
    case 5: Draw_RectOutline(r.left, r.top, r.right, r.bottom, fg); break;
    case 6: Draw_XorRect(r.left, r.top, r.right, r.bottom, fg); break;
    default: break;
    }
    if (onDisplay) Cursor_UnshieldRect();
}

void Widget_PaintList(Widget *list)
{
    for (Widget *w = list; w != nullptr; w = w->next) Widget_Paint(w);
}

// The flag is set before painting, so the widget is drawn greyed or not at all; in the latter case
// its old picture stays until something paints over it.
void Widget_Hide(Widget *w)
{
    if (w == nullptr || (w->flags & WIDGET_HIDDEN)) return;
    w->flags |= WIDGET_HIDDEN;
    Widget_Paint(w);
}

void Widget_Show(Widget *w)
{
    if (w == nullptr || !(w->flags & WIDGET_HIDDEN)) return;
    w->flags &= static_cast<uint16_t>(~WIDGET_HIDDEN);
    Widget_Paint(w);
}

// State bits 3 and 4 remember the previous look: here the old selected bit moves to bit 3 before
// bit 0 is set, so 0x01 becomes 0x09. The result is the click procedure's, or false when none is
// called.
bool Widget_SetSelected(Widget *w, bool call)
{
    if (w == nullptr || (w->flags & WIDGET_HIDDEN)) return false;
    w->state = static_cast<uint8_t>((w->state & ~0x08) | ((w->state & 0x01) << 3) | 0x01);
    Widget_Paint(w);
    if (call && w->clickProc != nullptr) return w->clickProc(w);
    return false;
}

// Clears selected and pressed after saving them in bits 3 and 4: state 0x07 becomes 0x18.
bool Widget_SetNormal(Widget *w, bool call)
{
    if (w == nullptr || (w->flags & WIDGET_HIDDEN)) return false;
    uint8_t s = w->state;
    s = static_cast<uint8_t>((s & ~0x18) | ((s & 0x01) << 3) | ((s & 0x04) << 2));
    w->state = static_cast<uint8_t>(s & ~0x07);
    Widget_Paint(w);
    if (call && w->clickProc != nullptr) return w->clickProc(w);
    return false;
}

static void Widget_SetPressedLook(Widget *w, bool on)
{
    if (on) w->state |= WIDGET_STATE_PRESSED;
    else w->state &= static_cast<uint8_t>(~WIDGET_STATE_PRESSED);
}

// The 4-bit trigger match: pressed, held, released, idle of either button.
static uint16_t Widget_TriggerMatch(const Widget *w, uint16_t event)
{
    // Left and right fold onto the same four bits: flags 0x4400 give 4 for a left release (0x0400)
    // and for a right one (0x4000).
    return static_cast<uint16_t>(((w->flags & event & 0x0F00) >> 8) | ((w->flags & event & 0xF000) >> 12));
}

// Goes on with code 0 when no input waits, so held and idle triggers still fire. With several
// widgets fired in one pass, the last one's index is returned.
uint16_t Widget_ProcessInput(Widget *list)
{
    uint16_t code = Input_IsInputAvailable() ? Input_Wait() : 0;
    if (list == nullptr) return code & 0x7FFF;

    if (list != s_widgetLastList || s_widgetListsChanged) {
        s_widgetLastList = list;
        s_widgetCaptured = nullptr;
        s_widgetButtonState = 0;
        s_widgetListsChanged = 0;
        // Reads the buttons afresh, so one already down when the list opens counts as held without
        // a new press.
        if (Input_Test(KEY_MOUSE_LEFT)) s_widgetButtonState |= 0x0200;
        if (Input_Test(KEY_MOUSE_RIGHT)) s_widgetButtonState |= 0x2000;
        Widget_PaintList(list);
    }

    int px = g_mouseX, py = g_mouseY;
    uint16_t event = 0;
    if (!g_cursorDisabled) {
        uint8_t key = code & 0xFF;
        bool left = key == KEY_MOUSE_LEFT || ((code & 0x8000) && key == 198);
        bool right = key == KEY_MOUSE_RIGHT || ((code & 0x8000) && key == 199);
        uint16_t edge = 0;
        if (left || right) {
            uint16_t held = left ? 0x0200 : 0x2000;
            if (code & INPUT_RELEASE) {
                s_widgetButtonState &= static_cast<uint16_t>(~held);
                edge = static_cast<uint16_t>(held << 1);
            } else {
                s_widgetButtonState |= held;
                edge = static_cast<uint16_t>(held >> 1);
            }
            // Uses the position stored with the click, as the pointer may have moved since.
            px = g_mouseClickX;
            py = g_mouseClickY;
        }
        // Shifting a held bit by two and flipping it gives the not-held bit. A left press yields
        // 0x0200 | 0x8000 | 0x0100 = 0x8300, a left release 0x8800 | 0x0400 = 0x8C00.
        event = static_cast<uint16_t>(s_widgetButtonState | ((s_widgetButtonState << 2) ^ EVENT_IDLE) | edge);
    }

    Widget *start = s_widgetCaptured != nullptr ? s_widgetCaptured : list;
    if (s_widgetCaptured != nullptr && (s_widgetCaptured->flags & WIDGET_HIDDEN)) s_widgetCaptured = nullptr;

    // A key release is queued only while input is recorded; it never fires a
    // shortcut, so a recorded game plays as the live one did.
    bool keyRelease = (code & INPUT_RELEASE) && (code & 0xFF) != KEY_MOUSE_LEFT && (code & 0xFF) != KEY_MOUSE_RIGHT;
    uint16_t shortcut = keyRelease ? 0 : (code & 0x7F);
    uint16_t result = 0;

    for (Widget *w = start; w != nullptr; w = w->next) {
        if (w->flags & WIDGET_HIDDEN) continue;
        const bool pressLook = (w->flags & WIDGET_PRESS_LOOK) != 0;
        // Copies the current look from bits 0 and 1 to bits 3 and 4 for the repaint test below,
        // and drops the key match of the last pass.
        w->state = static_cast<uint8_t>((w->state & 0x67) | ((w->state & 0x03) << 3));

        bool under;
        if (shortcut != 0 && (shortcut == w->shortcutKey || shortcut == w->shortcutKey2)) {
            w->state |= WIDGET_STATE_KEY_MATCHED;
            uint16_t mask;
            // A lone first key acts as the right button where the widget has right triggers;
            // otherwise a shortcut stands for the left one.
            if (shortcut == w->shortcutKey && w->shortcutKey2 == 0) {
                mask = w->flags & WIDGET_RIGHT_TRIGGERS;
                if (mask == 0) mask = w->flags & WIDGET_LEFT_TRIGGERS;
            } else {
                mask = w->flags & WIDGET_LEFT_TRIGGERS;
            }
            // The widget's own trigger bits become the event, so the key matches whatever the
            // widget waits for. With flags 0x4445 that is 0x0400, a release.
            event = mask;
            Widget_SetPressedLook(w, false);
            code = 0;
            shortcut = 0;
            // Without the capture, the release branch would refuse a click-only widget.
            s_widgetCaptured = w;
            under = true;
        } else {
            Widget_SetPressedLook(w, false);
            const WidgetRect r = Widget_GetRect(w);
            under = px >= r.left && px <= r.left + w->width && py >= r.top && py <= r.top + w->height;
        }

        const uint16_t trigger = Widget_TriggerMatch(w, event);
        bool fire = false;
        bool call = false;
        bool unselectAfterPaint = false;

        if (under) {
            if (event & (EVENT_PRESS | EVENT_HELD)) {
                if (pressLook) {
                    // A held button dragged onto the widget captures it too, not just a press on
                    // it.
                    if (s_widgetCaptured == nullptr) s_widgetCaptured = w;
                    if (s_widgetCaptured == w) Widget_SetPressedLook(w, true);
                } else if (event & EVENT_IDLE) {
                    Widget_SetPressedLook(w, true);
                }
            } else if (!pressLook && (event & EVENT_IDLE)) {
                Widget_SetPressedLook(w, true);
            }

            if (s_widgetCaptured == nullptr) {
                // Widgets without a press look are captured here. Their press is consumed even if
                // no trigger matches.
                if (event & EVENT_PRESS) {
                    code = 0;
                    shortcut = 0;
                    s_widgetCaptured = w;
                }
                fire = trigger != 0;
            } else if (!((s_widgetCaptured->flags & WIDGET_CAPTURE) && s_widgetCaptured != w)) {
                fire = trigger != 0;
            }
        } else {
            // Off the widget, the captured one keeps receiving events, as a drag needs, but a
            // click-only one does not: releasing outside cancels the click.
            fire = w == s_widgetCaptured && (w->flags & WIDGET_CAPTURE) && !(w->flags & WIDGET_CLICK_ONLY) && trigger != 0;
        }

        if (fire) {
            // Tested from press to idle, so a press that also matches held (trigger 3) counts as a
            // press. Only press and release set the result and toggle the selection.
            if (trigger & 1) {
                result = 0x8000 | w->index;
                w->state ^= WIDGET_STATE_SELECTED;
                if (pressLook) Widget_SetPressedLook(w, true);
                s_widgetCaptured = w;
                call = true;
            } else if (trigger & 2) {
                if (!pressLook) Widget_SetPressedLook(w, true);
                call = !(w->flags & WIDGET_CLICK_ONLY);
            } else if (trigger & 4) {
                // A click-only widget fires on release only if it holds the capture, that is, if
                // the press began on it.
                if (!((w->flags & WIDGET_CLICK_ONLY) && w != s_widgetCaptured)) {
                    w->state ^= WIDGET_STATE_SELECTED;
                    result = 0x8000 | w->index;
                    call = true;
                }
                if (!pressLook) Widget_SetPressedLook(w, false);
            } else {
                if (pressLook) Widget_SetPressedLook(w, true);
                call = !(w->flags & WIDGET_CLICK_ONLY);
            }
        }

        if (under) {
            if (event & EVENT_HELD) {
                Widget_SetPressedLook(w, true);
                // The selected bit is lent for the paint and taken back before the click procedure
                // runs, so holding does not change the selection.
                if (!pressLook && !(w->state & WIDGET_STATE_SELECTED)) {
                    w->state |= WIDGET_STATE_SELECTED;
                    unselectAfterPaint = true;
                }
            } else if ((event & EVENT_IDLE) == EVENT_IDLE) {
                // Must come after the firing above, since the release test still needs the
                // capture.
                s_widgetCaptured = nullptr;
                if (pressLook) Widget_SetPressedLook(w, false);
            }
        } else {
            if ((event & EVENT_IDLE) == EVENT_IDLE) {
                Widget_SetPressedLook(w, false);
                s_widgetCaptured = nullptr;
            }
            if (w == s_widgetCaptured && !(w->flags & WIDGET_CAPTURE)) s_widgetCaptured = nullptr;
        }

        // Bits 0 and 1 against their saved copies: 0x19 compares 1 with 3 and repaints.
        if ((w->state & 0x03) != ((w->state >> 3) & 0x03)) Widget_Paint(w);
        if (unselectAfterPaint) w->state &= static_cast<uint8_t>(~WIDGET_STATE_SELECTED);

        if (call) {
            w->lastEvent = static_cast<uint8_t>(event >> 8);
            // A procedure that frees its widget must return true, as w is read again otherwise.
            if (w->clickProc != nullptr && w->clickProc(w)) break;
            if (w->flags & WIDGET_STOP_AFTER_FIRE) break;
        }
        if (w == s_widgetCaptured && (w->flags & WIDGET_CAPTURE)) break;
    }

    return result != 0 ? result : (code & 0x7FFF);
}
