// The program frame: start-up, the game-mode loop, the orderly exit and the
// shutdown every end of the program goes through, and the globals start-up
// sets for the rest of the program.
#pragma once

#include <cstdint>

extern const char *const g_windowTitle;

extern uint8_t g_enhancedRules;
extern uint8_t g_debugGame;
extern uint8_t g_debugScenario;
extern uint8_t g_debugSkipDialogs;
extern uint8_t g_debugLogGame;
extern uint8_t g_starportUnitCap;

extern uint8_t *g_readBuffer;
extern uint32_t g_readBufferSize;
extern uint8_t *g_shadeRemap;
extern uint8_t *g_lightRemap;
extern uint8_t g_canSkipIntro;

extern uint16_t g_campaignId;
extern uint16_t g_scenarioId;
extern uint32_t g_playerHouseId;
extern uint16_t g_selectionTypeNext;

extern uint32_t g_gameMode;  // 0 main menu, 1 playing, 2 start a scenario, 3 choose a house
extern uint8_t g_running;

// Display keys as start-up read them.
extern int g_scaleFactor;
extern int g_scaleFilter;
extern uint32_t g_displayIntervalUs;

// The whole program: start-up, the mode loop, the orderly exit; the result is
// the exit status. Some failures end the process directly (Sys_Exit).
int Game_Main();
void Game_Shutdown();
void Game_FreeBuffers();
// Frees the shared read buffer and allocates it again, zeroed, with this size.
void Game_AllocReadBuffer(uint32_t size);
