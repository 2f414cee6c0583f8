// Stand-in for the dialog windows until they are built: the savegame window
// is cancelled at once, and frames are not painted.
#include "gui/dialog.h"

bool Dialog_SavegameWindow(uint8_t saving)
{
    (void)saving;
    return false;
}

void Window_PaintFrame(uint16_t, uint16_t, uint8_t) {}
