// Sound and music front end: plays music by number, effects and voices, and
// the speech queue that waiting loops keep going.
#pragma once

#include <cstdint>

uint8_t Sound_PumpSpeechQueue();

// Sound number 0..119 at a world position (x low half, y high half), or 0
// for full volume.
void Sound_PlayAtTile(uint16_t soundId, uint32_t position);

// Starts music number 0..37; 0 stops the music.
void Music_PlayById(uint16_t musicId);
