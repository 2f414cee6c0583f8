// Stand-in for the dialog windows until they are built: the savegame window
// is cancelled at once.
#include "gui/dialog.h"

bool Dialog_SavegameWindow(uint8_t saving)
{
    (void)saving;
    return false;
}
