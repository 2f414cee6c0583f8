// Globals that start-up sets for the whole run, and shutdown. Stand-in: only
// what the world and the display use until the start-up module lands.
#pragma once

#include <cstdint>

extern uint8_t g_enhancedRules;      // configuration key tolm2_enhanced != 0
extern uint32_t g_playerHouseId;     // 0xFF none
extern const char *g_windowTitle;

// Takes every subsystem down, the display last; does not end the process.
void Game_Shutdown();
