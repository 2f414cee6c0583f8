// Stand-in until the game screen's selection modes exist: only their state;
// no widget is shown or hidden, no panel painted and the clock is left alone.
#include "gui/gui.h"

uint16_t g_selectionType;
int16_t g_placementValid;

void GUI_SetSelectionMode(uint16_t selectionType)
{
    g_selectionType = selectionType;
}

void GUI_PaintSelectionPanel(uint8_t forceDraw)
{
    (void)forceDraw;
}
