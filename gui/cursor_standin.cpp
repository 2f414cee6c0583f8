// Stand-in until the drawn cursor exists: no cursor is drawn, so there is
// nothing to keep out of the way and no pointer shape is kept. The hide count
// is kept (lowered on show, so loops that show until drawn end).
#include "gui/cursor.h"

#include "frame/mouse.h"

void Cursor_ShieldRect(int x1, int y1, int x2, int y2)
{
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
}

void Cursor_UnshieldRect() {}

void Cursor_ShieldWindow(uint16_t) {}

void Cursor_UnshieldWindow(uint16_t) {}

void Cursor_ShowLocked()
{
    if (g_cursorDisabled == 1) return;
    if (g_cursorHideCount > 0) g_cursorHideCount--;
}

void Cursor_HideLocked()
{
    if (g_cursorDisabled == 1) return;
    if (g_cursorHideCount < 0xFF) g_cursorHideCount++;
}

void Sprites_SetPointerShape(uint16_t, uint16_t, const Sprite *) {}
