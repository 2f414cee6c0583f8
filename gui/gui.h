// Interface selection mode and structure placement state of the game screen.
#pragma once

#include <cstdint>

extern uint16_t g_selectionType;    // 0 none, 1 target, 2 placing a structure, 3 unit selected, 4 normal
extern int16_t g_placementValid;    // < 0, 0 or > 0 while placing a structure
extern uint16_t g_creditsShown;     // what the credits counter shows; 0xFFFF until it is drawn

void GUI_SetSelectionMode(uint16_t mode);
void GUI_PaintSelectionPanel(uint16_t force);
