// The mission statistics screen after a won scenario, which then opens the
// hall of fame with the score.
#pragma once

#include <cstdint>

// The six counters of the scenario record in their order, the scenario's
// score and the player's house.
void Stats_ShowMissionResults(uint16_t unitsLost, uint16_t enemyUnitsDestroyed, uint16_t structuresLost,
                              uint16_t enemyStructuresDestroyed, uint16_t spiceHarvested,
                              uint16_t spiceHarvestedByOthers, int16_t score, uint8_t houseId);
