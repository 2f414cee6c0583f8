// The game's two random generators. The shift register feeds the game logic,
// the linear congruential generator the screens and a few rules. A replay
// reproduces a game only if every caller keeps to its generator and to the
// order of its draws.
#pragma once

#include <cstdint>

uint8_t Random_ShiftByte();
void Random_SeedShift(uint32_t seed);
void Random_SeedLcg(uint16_t seed);
uint16_t Random_LcgRange(uint16_t a, uint16_t b);

// The generators' states as they stand, for digests of the world.
uint32_t Random_ShiftState();
uint32_t Random_LcgState();
