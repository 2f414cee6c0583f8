// Stand-in until the drawn cursor exists: no cursor is drawn, so there is
// nothing to keep out of the way.
#include "gui/cursor.h"

void Cursor_ShieldRect(int x1, int y1, int x2, int y2)
{
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
}

void Cursor_UnshieldRect() {}
