// The sidebar action panel (window 6): what the player has selected, with
// the order buttons of a unit, the service and production buttons of a
// structure, the prompts of the target and placement modes and the palace
// missile's countdown; the draw procedures of its buttons and the click
// procedures of game widgets 4, 5, 6 and 8 to 11.
#pragma once

#include <cstdint>

struct Widget;

// The string id naming the production state of the structure under the map
// cursor: 0 none, 38..44 and 46 by state, 144 while upgrading.
extern uint16_t g_productionLabel;

// Redraws the panel when what it shows changed, or always with force.
void GUI_PaintSelectionPanel(uint16_t force);
// Sets g_productionLabel from the structure on g_mapCursorPosNext; returns it.
uint16_t GUI_ProductionLabel();

bool GUI_PortraitClick(Widget *w);
bool GUI_ServiceToggleClick(Widget *w);
bool GUI_ProductionButtonClick(Widget *w);
bool GUI_UnitActionClick(Widget *w);

void Widget_PaintLabelButton(Widget *w);
void Widget_PaintProductionButton(Widget *w);
void Widget_PaintPortraitButton(Widget *w);
