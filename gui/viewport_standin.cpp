// Stand-in for the clicks on the map area until they are built: a click
// does nothing.
#include "gui/viewport.h"

bool Viewport_MapAreaClick(Widget *w)
{
    (void)w;
    return false;
}

// Stand-in until the selection cycling is built: the keys select nothing.
void Map_CycleSelection(uint8_t forward)
{
    (void)forward;
}
