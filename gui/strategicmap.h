// The strategic map between missions.
#pragma once

#include <cstdint>

extern uint32_t g_playedRegions;
