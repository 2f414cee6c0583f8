// The strategic map between missions.
#pragma once

#include <cstdint>

extern uint32_t g_playedRegions;

// The next scenario number; 1 at once for step 0.
uint16_t StrategicMap_Present(uint16_t step, uint8_t won);
