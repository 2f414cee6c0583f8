// Clickable elements of every screen: the widget record with its three looks,
// drawing by draw mode, the creators, the singly linked lists a screen owns,
// and the event handler that a screen's loop calls once per pass with its list.
#pragma once

#include "gui/sprites.h"

#include <cstddef>
#include <cstdint>

struct Widget;
using WidgetClickProc = bool (*)(Widget *w);   // true ends the scan for this event
using WidgetDrawProc = void (*)(Widget *w);

// flags
constexpr uint16_t WIDGET_CLICK_ONLY = 0x0001;
constexpr uint16_t WIDGET_PRESS_LOOK = 0x0004;
constexpr uint16_t WIDGET_HIDDEN = 0x0008;
constexpr uint16_t WIDGET_GREY_WHEN_HIDDEN = 0x0010;
constexpr uint16_t WIDGET_STOP_AFTER_FIRE = 0x0020;
constexpr uint16_t WIDGET_CAPTURE = 0x0040;
constexpr uint16_t WIDGET_LEFT_TRIGGERS = 0x0F00;    // 1 pressed, 2 held, 4 released, 8 idle
constexpr uint16_t WIDGET_RIGHT_TRIGGERS = 0xF000;

// state bits
constexpr uint8_t WIDGET_STATE_SELECTED = 0x01;
constexpr uint8_t WIDGET_STATE_PRESSED = 0x06;       // bits 1 and 2 go together
constexpr uint8_t WIDGET_STATE_SCROLLBAR = 0x20;
constexpr uint8_t WIDGET_STATE_KEY_MATCHED = 0x80;

// What a draw mode draws; only the member of the look's mode is read.
struct WidgetDrawParam {
    const Sprite *sprite;      // mode 1
    const char *text;          // mode 2
    uint16_t tile;             // mode 3
    WidgetDrawProc proc;       // mode 4
};

// Draw modes: 0 nothing, 1 sprite, 2 text, 3 tile, 4 procedure, 5 outline, 6 XOR.
struct Widget {
    Widget *next;
    uint16_t index;
    uint16_t shortcutKey;
    uint16_t shortcutKey2;
    uint8_t drawModeNormal, drawModeSelected, drawModePressed;
    uint16_t flags;
    WidgetDrawParam drawParamNormal, drawParamSelected, drawParamPressed;
    uint16_t windowIndex;
    int16_t x, y;              // negative: from the window's right or bottom edge
    uint16_t width, height;
    uint8_t fgNormal, bgNormal, fgSelected, bgSelected, fgPressed, bgPressed;
    uint8_t state;
    uint8_t lastEvent;         // high byte of the event word that last fired it
    WidgetClickProc clickProc;
    void *data;
    uint16_t stringId;
};

// A row of a static widget table; a negative index ends the table.
struct WidgetTemplate {
    int16_t index;
    WidgetClickProc clickProc;
    uint16_t shortcutKey;
    uint16_t flags;
    int16_t spriteId;
    uint16_t x, y, width, height;
    uint16_t stringId;
};

// The widget's rectangle on the screen, with negative positions resolved
// against its window; right and bottom inclusive.
struct WidgetRect {
    int left, top, right, bottom;
};
WidgetRect Widget_GetRect(const Widget *w);

// A zero-filled record (memory of `size` bytes for records that live with a
// widget); ends the program when memory runs out.
Widget *Widget_Allocate();
void *Widget_AllocateRecord(size_t size);
// Sprite ids below 0: -1 draws nothing, -2 a label button, -3 a production
// button, -4 a portrait button. Ends the program when memory runs out.
Widget *Widget_Create(uint16_t index, uint16_t shortcutKey, int16_t x, int16_t y, int16_t spriteId, uint16_t stringId);
// Widget_Create for every row, inserted in index order.
Widget *Widget_BuildList(const WidgetTemplate *rows);
Widget *Widget_ListAppend(Widget *list, Widget *w);
Widget *Widget_ListInsertSorted(Widget *list, Widget *w);
Widget *Widget_FindByIndex(Widget *list, uint16_t index);
Widget *Widget_ListNext(Widget *w);
// For the widget's owner freeing it: the handler forgets it.
void Widget_Forget(const Widget *w);

void Widget_Paint(Widget *w);
void Widget_PaintList(Widget *list);
void Widget_Hide(Widget *w);
void Widget_Show(Widget *w);
bool Widget_SetSelected(Widget *w, bool call);
bool Widget_SetNormal(Widget *w, bool call);

// One input event per call; 0x8000 | index of the widget that fired by a
// press or a release, else the taken code without bit 15 (0 when consumed).
uint16_t Widget_ProcessInput(Widget *list);
uint16_t Widget_KeyForChar(uint16_t c);
