// The player's settings and game options. Stand-in: only the options record
// the world reads until the settings module lands.
#pragma once

#include <cstdint>

// The five game options in the order of "OPTIONS.CFG".
struct GameOptions {
    uint16_t musicOn;
    uint16_t soundsOn;
    uint16_t gameSpeed;     // 0..4, 2 normal
    uint16_t hintsOn;
    uint16_t autoScroll;
};

extern GameOptions g_gameOptions;
