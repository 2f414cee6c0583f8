// Globals that start-up sets for the whole run. Stand-in: only the ones the
// world reads until the start-up module lands.
#pragma once

#include <cstdint>

extern uint8_t g_enhancedRules;      // configuration key tolm2_enhanced != 0
extern uint8_t g_debugScenario;      // configuration key debug_scenario != 0
extern uint32_t g_playerHouseId;     // 0xFF none
