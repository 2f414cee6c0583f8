// Stand-in for the start-up globals: their start-up values, no configuration
// is read. Of the subsystems, shutdown takes down only the display.
#include "frame/game.h"

#include "video/video.h"

uint8_t g_enhancedRules = 1;
uint32_t g_playerHouseId = 0xFF;
const char *g_windowTitle = "Tarmisol - v0.9";

void Game_Shutdown()
{
    Video_Close();
}
