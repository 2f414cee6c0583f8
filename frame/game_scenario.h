// Loading a scenario into a reset world, and the run-time state derived from
// the loaded records (after a scenario or a saved game).
#pragma once

#include <cstdint>

void Game_ResetWorld();
// The due times of the world's loops and of the playing pass as the program
// starts, with the game clock at 0. The clock only grows after that, so neither a new scenario nor
// a loaded game moves them.
void Game_StartWorldTimers();
// On a scenario that cannot be loaded: "No more scenarios!" and the end of
// the program with status 0.
void Game_LoadScenario(uint8_t houseId, uint16_t scenarioId);
void Game_PrepareWorld();
// Starts the scenario g_scenarioId for g_playerHouseId (game mode 2): loads
// it, shows the briefing, and leaves the game in mode 1 with the normal view
// and background music.
void Game_StartScenario();
