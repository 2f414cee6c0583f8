// A recording sound front end linked into the world tests in place of the
// real one: it plays nothing and keeps the last feedback and voice rows and the
// last effect at a map position the game logic asked for, and counts the
// steps of the speech queue (every palette-cycling step makes one).
#pragma once

#include <cstdint>

extern int16_t g_soundLastFeedback;   // -1 none yet
extern int16_t g_soundLastVoice;      // -1 none yet
extern int16_t g_soundLastAtTile;     // -1 none yet
extern uint32_t g_soundLastAtTilePosition;
extern uint32_t g_soundPumpCount;
