// The sidebar action panel and the draw procedures of its buttons.
#pragma once

struct Widget;

void Widget_PaintLabelButton(Widget *w);
void Widget_PaintProductionButton(Widget *w);
void Widget_PaintPortraitButton(Widget *w);
