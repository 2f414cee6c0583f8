// Random generators.
#pragma once

#include <cstdint>

void Random_SeedLcg(uint16_t seed);
