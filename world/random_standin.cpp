// Stand-in for the random generators until they are built: the seed is kept,
// nothing draws from it yet.
#include "world/random.h"

static uint16_t s_lcgSeed;

void Random_SeedLcg(uint16_t seed) { s_lcgSeed = seed; }
