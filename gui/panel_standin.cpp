// Stand-in until the action panel exists: its button painters draw nothing.
#include "gui/panel.h"

void Widget_PaintLabelButton(Widget *) {}
void Widget_PaintProductionButton(Widget *) {}
void Widget_PaintPortraitButton(Widget *) {}
