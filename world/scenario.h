// The running scenario: its record, read from the scenario file and kept
// whole in every saved game, and the loader of scenario files.
#pragma once

#include "world/map.h"
#include "world/tile.h"

#include <cstdint>

struct Reinforcement {
    uint16_t unitIndex;             // 0xFFFF free slot
    uint16_t location;
    uint16_t timeLeft;
    uint16_t timeBetween;
    uint16_t repeat;
};

struct Scenario {
    uint16_t score;
    uint16_t winFlags;
    uint16_t loseFlags;
    uint32_t mapSeed;
    uint16_t mapScale;              // 0, 1 or 2 in a sound file
    uint16_t timeOut;
    char pictureBriefing[14];
    char pictureWin[14];
    char pictureLose[14];
    uint16_t scoreCounters[6];
    Reinforcement reinforcements[16];
};

extern Scenario g_scenario;
extern uint32_t g_scenarioStartTick;    // g_timerGame when the scenario started

// Reads "SCEN%c%03hu.INI" of the house into the freshly reset world; false
// when the house is above 5, the file is missing, or it names no human house.
bool Scenario_ReadIni(uint16_t number, uint8_t houseId);
// The part of the load after the file is read and the tile set is loaded:
// the NUL-terminated scenario text into the world.
bool Scenario_ReadText(const char *text);

using ScenarioLineHandler = void (*)(const char *key, char *value);
using ScenarioTileHandler = void (*)(PackedTile tile, MapTile *cell);
void Scenario_ForEachLine(const char *section, ScenarioLineHandler handler);
void Scenario_ForEachListedTile(const char *key, ScenarioTileHandler handler);
