// Stand-in for the mission statistics until they are built: nothing is shown.
#include "gui/statistics.h"

void Stats_ShowMissionResults(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, int16_t, uint8_t) {}
