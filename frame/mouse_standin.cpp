// Stand-in until the mouse state exists: reports are dropped.
#include "frame/mouse.h"

void Mouse_HandleHostEvent(uint16_t x, uint16_t y, uint8_t left, uint8_t right)
{
    (void)x;
    (void)y;
    (void)left;
    (void)right;
}
