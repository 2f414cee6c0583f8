// The playing pass: one step of the running game per turn of the mode loop.
#pragma once

void Playing_Pass();

#include <cstdint>

// > 0 asks for attack music; set by the unit logic at a sighting.
extern int16_t g_musicAttackRequest;
