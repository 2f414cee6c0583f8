// The drawn mouse cursor.
#pragma once

void Cursor_ShowLocked();
void Cursor_HideLocked();
