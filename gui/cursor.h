// The drawn mouse cursor: shielding keeps it out of an area of the display
// while something is drawn there.
#pragma once

void Cursor_ShieldRect(int x1, int y1, int x2, int y2);
void Cursor_UnshieldRect();
