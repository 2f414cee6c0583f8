// Stand-in until the widgets exist: there is no widget whose look could
// change, so nothing is drawn and no click procedure runs.
#include "gui/widget.h"

uint8_t Widget_SetSelected(Widget *widget, uint8_t callClick)
{
    (void)widget;
    (void)callClick;
    return 0;
}

uint8_t Widget_SetNormal(Widget *widget, uint8_t callClick)
{
    (void)widget;
    (void)callClick;
    return 0;
}
