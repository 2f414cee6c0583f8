// Stand-in until the action panel exists: nothing is repainted, its buttons
// do nothing and their painters draw nothing.
#include "gui/panel.h"

void GUI_PaintSelectionPanel(uint16_t force) { (void)force; }

bool GUI_PortraitClick(Widget *) { return false; }
bool GUI_ServiceToggleClick(Widget *) { return false; }
bool GUI_ProductionButtonClick(Widget *) { return false; }
bool GUI_UnitActionClick(Widget *) { return false; }

void Widget_PaintLabelButton(Widget *) {}
void Widget_PaintProductionButton(Widget *) {}
void Widget_PaintPortraitButton(Widget *) {}
