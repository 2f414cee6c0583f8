// The house-choice screen of a new campaign: three emblems to pick from, the
// advisor presenting the picked house, and a question to confirm it.
#pragma once

#include <cstdint>

// The chosen house 0..2; leaves the display faded to black.
uint8_t HouseChoice_Run();
