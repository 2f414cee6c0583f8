// Sound and music front end: plays music by number, effects and voices, and
// the speech queue that waiting loops keep going.
#pragma once

#include <cstdint>

uint8_t Sound_PumpSpeechQueue();

// Starts music number 0..37; 0 stops the music.
void Music_PlayById(uint16_t musicId);
