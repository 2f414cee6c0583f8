// Stand-in until the input queue exists: scan codes are dropped.
#include "frame/input.h"

void Input_HandleScancode(uint8_t scancode)
{
    (void)scancode;
}
