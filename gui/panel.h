// The sidebar action panel, the click procedures of its buttons and their
// draw procedures.
#pragma once

#include <cstdint>

struct Widget;

void GUI_PaintSelectionPanel(uint16_t force);

bool GUI_PortraitClick(Widget *w);
bool GUI_ServiceToggleClick(Widget *w);
bool GUI_ProductionButtonClick(Widget *w);
bool GUI_UnitActionClick(Widget *w);

void Widget_PaintLabelButton(Widget *w);
void Widget_PaintProductionButton(Widget *w);
void Widget_PaintPortraitButton(Widget *w);
