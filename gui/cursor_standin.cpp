// Stand-in for the drawn cursor until it is built: it keeps the hide count
// (lowering it on show, so loops that show until drawn end) and draws nothing;
// a pointer shape is not kept.
#include "gui/cursor.h"

#include "frame/mouse.h"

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
