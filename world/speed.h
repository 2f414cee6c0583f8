// Scaling of intervals and speeds by the game-speed option (0..4, 2 normal).
// Intervals pass inverse = true (a faster game waits less), speeds false.
#pragma once

#include <cstdint>

uint16_t Speed_Scale(uint16_t normal, uint16_t minimum, uint16_t maximum, bool inverse);
