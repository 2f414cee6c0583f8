// The mission statistics after a won scenario: the final score, the play
// time and rank title, the animated bars of what each side harvested and
// destroyed, then the hall of fame with the score.
#pragma once

#include <cstdint>

// Whole minutes of game time since the scenario started, plus one; read by
// the hall of fame's backdrop, which clears it for viewing only.
extern uint32_t s_playMinutes;

// The final score (kept below the hall of fame's view-only value), with the
// loads of every house's harvesters added to the two harvest counts, each
// capped at 65000. Sets s_playMinutes.
uint16_t Stats_ComputeScore(int16_t scenarioScore, uint8_t houseId, uint16_t *harvestedPlayer,
                            uint16_t *harvestedOthers);

// The six score counters of the scenario in their order, the scenario's score
// and the player's house.
void Stats_ShowMissionResults(uint16_t unitsLost, uint16_t unitsDestroyed, uint16_t structuresLost,
                              uint16_t structuresDestroyed, uint16_t harvestedPlayer, uint16_t harvestedOthers,
                              int16_t scenarioScore, uint8_t houseId);
