// Stand-in for the house-choice screen until it is built: it returns the
// house set in g_houseChoiceStandinHouse without showing anything.
#include "gui/housechoice.h"

uint8_t g_houseChoiceStandinHouse;

uint8_t HouseChoice_Run()
{
    return g_houseChoiceStandinHouse;
}
