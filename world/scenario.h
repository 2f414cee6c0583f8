// The running scenario: its record, read from the scenario file and kept
// whole in every saved game. Stand-in: only the record until the scenario
// loader lands.
#pragma once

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
