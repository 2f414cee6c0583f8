// The house-choice screen.
#pragma once

#include <cstdint>

uint8_t HouseChoice_Run();

// Stand-in only: the house the stand-in screen returns.
extern uint8_t g_houseChoiceStandinHouse;
