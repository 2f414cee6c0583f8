/*
 * Keeps a scroll bar's list position and its thumb in step and lets the mouse change either one.
 * Widget and ScrollBar record point at each other, and arrow buttons share the record of their
 * bar. Configuring, paging and the arrows set firstItem and derive the thumb from it; dragging
 * sets the thumb and derives firstItem. Both ways end in Widget_PaintScrollbar, which runs the
 * scroll callback so that the owner can follow. The thumb size has to be computed before the thumb
 * offset, which depends on it.
 */
#include "gui/scrollbar.h"

#include "frame/mouse.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/gfx.h"

#include <algorithm>
#include <cstdlib>

static int Scrollbar_Length(const Widget *w)
{
    return std::max(w->width, w->height);
}

// A square bar counts as vertical. Painting and clicking both ask here, so they agree on the axis.
static bool Scrollbar_IsVertical(const Widget *w)
{
    return w->height >= w->width;
}

// thumbSize from the invariant; marks the bar dirty when it changed.
static void Scrollbar_UpdateThumbSize(ScrollBar *sb)
{
    // The track is the length without one border pixel at each end. A bar of 102 has 100; a page
    // of 10 out of 40 items gives a thumb of 25. An item count of 0 is divided as 1.
    int track = Scrollbar_Length(sb->widget) - 2;
    uint16_t size = static_cast<uint16_t>(std::max(track, 0) * sb->pageSize / std::max<int>(sb->itemCount, 1));
    if (size != sb->thumbSize) sb->dirty = 1;
    sb->thumbSize = size;
}

Widget *Widget_CreateScrollbar(uint16_t index, uint16_t window, int16_t x, int16_t y, uint16_t width, uint16_t height,
                               WidgetDrawProc scrollCallback)
{
    Widget *w = Widget_Allocate();
    ScrollBar *sb = static_cast<ScrollBar *>(Widget_AllocateRecord(sizeof(ScrollBar)));
    w->index = index;
    w->windowIndex = window;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->flags = 0x0740;
    w->state = WIDGET_STATE_SCROLLBAR;
    w->drawModeNormal = w->drawModeSelected = 4;
    w->drawParamNormal.proc = w->drawParamSelected.proc = Widget_PaintScrollbar;
    w->drawModePressed = 0;
    w->fgNormal = 15;
    w->bgNormal = 12;
    w->fgSelected = 10;
    w->bgSelected = 12;
    w->clickProc = Widget_ScrollbarClick;
    w->data = sb;

    // The link back to the widget must be set before the thumb is updated, as the length of the
    // bar is read through it.
    sb->widget = w;
    sb->itemCount = 1;
    sb->pageSize = 1;
    sb->scrollCallback = scrollCallback;
    // With one item on a page of one, the thumb fills the whole track until
    // Widget_ScrollbarConfigure gives real numbers.
    sb->thumbSize = static_cast<uint16_t>(std::max(Scrollbar_Length(w) - 2, 0));
    Widget_ScrollbarUpdateThumb(sb);
    return w;
}

Widget *Widget_CreateScrollArrow(uint16_t index, uint16_t window, int16_t x, int16_t y, const Sprite *sprite,
                                 const Sprite *pressedSprite, Widget *scrollbar, bool down)
{
    Widget *w = Widget_Allocate();
    w->index = index;
    w->windowIndex = window;
    w->x = x;
    w->y = y;
    w->flags = 0x1145;
    w->drawModeNormal = w->drawModeSelected = w->drawModePressed = 1;
    w->drawParamNormal.sprite = w->drawParamSelected.sprite = sprite;
    w->drawParamPressed.sprite = pressedSprite;
    if (sprite != nullptr) {
        w->width = Sprites_QueryWidth(sprite);
        w->height = Sprites_QueryHeight(sprite);
    }
    w->clickProc = down ? Widget_LineDownClick : Widget_LineUpClick;
    // Shared, not owned: the record belongs to the scroll bar and is released with it, so the
    // arrow must not free it or be used afterwards.
    w->data = scrollbar != nullptr ? scrollbar->data : nullptr;
    return w;
}

int16_t Widget_ScrollbarConfigure(Widget *w, int16_t itemCount, int16_t pageSize, int16_t firstItem)
{
    if (w == nullptr || w->data == nullptr) return -1;
    ScrollBar *sb = static_cast<ScrollBar *>(w->data);
    int16_t previous = static_cast<int16_t>(sb->firstItem);
    // An item count of 0 or less keeps the old one, while page size and first item accept 0 and
    // are kept only on a negative value. The return value is the position before the call.
    if (itemCount > 0) sb->itemCount = static_cast<uint16_t>(itemCount);
    if (pageSize >= 0) sb->pageSize = static_cast<uint16_t>(pageSize);
    if (firstItem >= 0) sb->firstItem = static_cast<uint16_t>(firstItem);
    // Kept in range even when only the item count changed, so the thumb
    // never leaves the bar.
    sb->pageSize = std::min(sb->pageSize, sb->itemCount);
    // The last position still shows a full page: 40 items with 10 to a page allow at most 30.
    sb->firstItem = static_cast<uint16_t>(std::min<int>(sb->firstItem, sb->itemCount - sb->pageSize));
    Scrollbar_UpdateThumbSize(sb);
    Widget_ScrollbarUpdateThumb(sb);
    Widget_PaintScrollbar(w);
    if (sb->scrollCallback != nullptr) sb->scrollCallback(w);
    return previous;
}

void Widget_ScrollbarScrollBy(ScrollBar *sb, int16_t delta)
{
    if (sb == nullptr) return;
    int last = std::max(0, sb->itemCount - sb->pageSize);
    // The sum is formed as int, so a step back from item 0 becomes negative and is clamped to 0
    // instead of wrapping.
    sb->firstItem = static_cast<uint16_t>(std::clamp(sb->firstItem + delta, 0, last));
    Widget_ScrollbarUpdateThumb(sb);
    Widget_PaintScrollbar(sb->widget);
}

int16_t Widget_ScrollbarGetPosition(const Widget *w)
{
    if (w == nullptr || w->data == nullptr) return -1;
    return static_cast<int16_t>(static_cast<const ScrollBar *>(w->data)->firstItem);
}

int16_t Widget_ScrollbarUpdateThumb(ScrollBar *sb)
{
    if (sb == nullptr || sb->widget == nullptr) return -1;
    int items = sb->itemCount - sb->pageSize;
    int offset = 0;
    // Spreads the positions over the free part of the track. With length 102 and thumb 25 there
    // are 75 free pixels; item 15 of 30 gives 75 * 15 / 30 = 37. If everything fits on one page
    // the offset is 0.
    if (items > 0) offset = std::max(Scrollbar_Length(sb->widget) - sb->thumbSize - 2, 0) * sb->firstItem / items;
    if (offset != sb->thumbOffset) sb->dirty = 1;
    sb->thumbOffset = static_cast<uint16_t>(offset);
    return static_cast<int16_t>(offset);
}

int16_t Widget_ScrollbarPositionFromThumb(ScrollBar *sb)
{
    if (sb == nullptr || sb->widget == nullptr) return -1;
    int span = Scrollbar_Length(sb->widget) - sb->thumbSize - 2;
    int items = std::max(sb->itemCount - sb->pageSize, 0);
    // The reverse of Widget_ScrollbarUpdateThumb, also rounded down, so a round trip may lose an
    // item: offset 37 gives 30 * 37 / 75 = 14, not 15. A thumb that fills the track gives 0.
    sb->firstItem = static_cast<uint16_t>(span > 0 ? items * sb->thumbOffset / span : 0);
    return static_cast<int16_t>(sb->firstItem);
}

void Widget_FreeScrollbar(Widget *w)
{
    if (w == nullptr) return;
    // The widget is taken out of use while its memory is still valid; the record goes next, since
    // its pointer is read from the widget.
    Widget_Forget(w);
    free(w->data);
    free(w);
}

void Widget_PaintScrollbar(Widget *w)
{
    if (w == nullptr || (w->flags & WIDGET_HIDDEN) || w->data == nullptr) return;
    ScrollBar *sb = static_cast<ScrollBar *>(w->data);
    const WidgetRect r = Widget_GetRect(w);
    int t1x, t1y, t2x, t2y;
    if (Scrollbar_IsVertical(w)) {
        // Corners are inclusive and stay inside the border: offset 0 and size 100 cover pixels 1
        // to 100 of a bar 102 long.
        t1x = r.left + 1;
        t1y = r.top + sb->thumbOffset + 1;
        t2x = r.left + w->width - 2;
        t2y = r.top + sb->thumbOffset + sb->thumbSize;
    } else {
        t1x = r.left + sb->thumbOffset + 1;
        t1y = r.top + 1;
        t2x = r.left + sb->thumbOffset + sb->thumbSize;
        t2y = r.top + w->height - 2;
    }
    const bool onDisplay = GFX_IsSelectedScreen(0);
    if (onDisplay) Cursor_ShieldRect(r.left, r.top, r.right, r.bottom);
    Draw_FillRect(r.left, r.top, r.right, r.bottom, w->bgNormal);
    Draw_FillRect(t1x, t1y, t2x, t2y, sb->dragging ? w->fgSelected : w->fgNormal);
    if (onDisplay) Cursor_UnshieldRect();
    // Runs on each paint, so the callback must not paint this bar again, or the two would call
    // each other without end.
    if (sb->scrollCallback != nullptr) sb->scrollCallback(w);
    sb->dirty = 0;
}

bool Widget_ScrollbarClick(Widget *w)
{
    if (w == nullptr || w->data == nullptr) return false;
    ScrollBar *sb = static_cast<ScrollBar *>(w->data);
    const WidgetRect r = Widget_GetRect(w);
    const bool vertical = Scrollbar_IsVertical(w);
    const int p = vertical ? g_mouseY : g_mouseX;
    const int start = vertical ? r.top : r.left;
    const uint8_t e = w->lastEvent;

    if (e & 0x44) {   // a release of either button
        sb->dragging = 0;
        Widget_PaintScrollbar(w);
    }
    if (e & 0x11) {   // a press
        sb->dragging = 0;
        // First pixel of the thumb. A press before it pages back, one beyond its end pages
        // forward, and one on it starts a drag.
        int s = start + sb->thumbOffset + 1;
        if (p < s) {
            Widget_ScrollbarScrollBy(sb, static_cast<int16_t>(-sb->pageSize));
        } else if (p > s + sb->thumbSize) {
            Widget_ScrollbarScrollBy(sb, static_cast<int16_t>(sb->pageSize));
        } else {
            // Remembers where the thumb was gripped, so it does not jump to the pointer. For a bar
            // at 10 with offset 37, s is 48; a press at 60 grips at 12, and moving to 70 gives 70
            // - 12 - 10 - 1 = 47, ten pixels on.
            sb->gripOffset = static_cast<uint16_t>(p - s);
            sb->dragging = 1;
        }
    }
    if ((e & 0x22) && sb->dragging) {
        // Signed before clamping: a pointer above the bar must not wrap to its end.
        int offset = p - sb->gripOffset - start - 1;
        offset = std::clamp(offset, 0, std::max(Scrollbar_Length(w) - sb->thumbSize - 2, 0));
        if (offset != sb->thumbOffset) {
            sb->thumbOffset = static_cast<uint16_t>(offset);
            sb->dirty = 1;
        }
        Widget_ScrollbarPositionFromThumb(sb);
        // Repaints only when the thumb has moved, so holding the button still does not run the
        // callback again and again.
        if (sb->dirty) Widget_PaintScrollbar(w);
    }
    return false;
}

bool Widget_LineUpClick(Widget *w)
{
    // An arrow made without a scroll bar has null data, which Widget_ScrollbarScrollBy ignores.
    if (w != nullptr) Widget_ScrollbarScrollBy(static_cast<ScrollBar *>(w->data), -1);
    return false;
}

bool Widget_LineDownClick(Widget *w)
{
    if (w != nullptr) Widget_ScrollbarScrollBy(static_cast<ScrollBar *>(w->data), 1);
    return false;
}
