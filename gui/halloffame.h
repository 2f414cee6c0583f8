// The hall of fame screen.
#pragma once

#include <cstdint>

void HallOfFame_Present(uint16_t score);
