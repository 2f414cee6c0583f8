// Stand-in for the start-up globals: their start-up values, no configuration
// is read.
#include "frame/game.h"

uint8_t g_enhancedRules = 1;
uint8_t g_debugScenario;
uint32_t g_playerHouseId = 0xFF;
