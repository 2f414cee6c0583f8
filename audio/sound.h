// Sound and music front end: plays music by number, effects and voices.
#pragma once

#include <cstdint>

// Starts music number 0..37; 0 stops the music.
void Music_PlayById(uint16_t musicId);
