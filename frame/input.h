// The input queue and the map of held keys.
#pragma once

#include <cstdint>

// One PC XT set-1 scan code, bit 7 set for a release.
void Input_HandleScancode(uint8_t scancode);
