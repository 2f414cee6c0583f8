// Stand-in until the game screen's selection modes exist: only their state.
#include "gui/gui.h"

uint16_t g_selectionType;
int16_t g_placementValid;
uint16_t g_creditsShown = 0xFFFF;

// The mode is stored; no widget changes and the game clock runs on.
void GUI_SetSelectionMode(uint16_t mode)
{
    g_selectionType = mode;
}

void GUI_PaintSelectionPanel(uint16_t force) { (void)force; }
