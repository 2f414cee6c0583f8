// Scroll bars over a list of items of which a page is visible, and the two
// arrow widgets that step them. The bar's widget carries its ScrollBar in
// `data`; every painting of the bar calls the owner's scroll callback.
#pragma once

#include "gui/sprites.h"
#include "gui/widget.h"

#include <cstdint>

struct ScrollBar {
    Widget *widget;
    uint16_t thumbSize;     // pixels
    uint16_t thumbOffset;   // pixels from the start of the track
    uint16_t itemCount;
    uint16_t pageSize;
    uint16_t firstItem;
    uint8_t dragging;
    uint8_t dirty;
    uint16_t gripOffset;
    WidgetDrawProc scrollCallback;
};

// Not in any list; the caller appends it and frees it with Widget_FreeScrollbar.
Widget *Widget_CreateScrollbar(uint16_t index, uint16_t window, int16_t x, int16_t y, uint16_t width, uint16_t height,
                               WidgetDrawProc scrollCallback);
// The arrow is hit over its sprite's own width.
Widget *Widget_CreateScrollArrow(uint16_t index, uint16_t window, int16_t x, int16_t y, const Sprite *sprite,
                                 const Sprite *pressedSprite, Widget *scrollbar, bool down);
// Negative arguments keep their value; returns the previous first item, -1 for NULL.
int16_t Widget_ScrollbarConfigure(Widget *w, int16_t itemCount, int16_t pageSize, int16_t firstItem);
void Widget_ScrollbarScrollBy(ScrollBar *sb, int16_t delta);
int16_t Widget_ScrollbarGetPosition(const Widget *w);
int16_t Widget_ScrollbarUpdateThumb(ScrollBar *sb);
int16_t Widget_ScrollbarPositionFromThumb(ScrollBar *sb);
// The caller unlinks it from its list first.
void Widget_FreeScrollbar(Widget *w);
void Widget_PaintScrollbar(Widget *w);
bool Widget_ScrollbarClick(Widget *w);
bool Widget_LineUpClick(Widget *w);
bool Widget_LineDownClick(Widget *w);
