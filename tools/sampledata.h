// The sample data set: a small but complete data directory of our own, in
// the game's file formats, so that the program runs start to end without
// the game's files. Everything in it is plain: shapes in house colours, a
// bitmap font of our own drawing, short texts, tones and a few scenarios.
#pragma once

#include <cstdint>
#include <string>

// Writes every file of the set into `dir` (created when missing). False
// with a message on the standard error stream when a file cannot be written.
bool SampleData_Write(const std::string &dir);

// The scenario text of a house's campaign step (0-based). The set's own
// missions are won by destroying the enemy's buildings (win flags 3, lose
// flags 1); tests may ask for other flags.
std::string SampleData_Scenario(uint8_t house, int step, uint16_t winFlags = 3, uint16_t loseFlags = 1);

// Number of scenarios of each house's campaign and their file numbers, in
// campaign order: the strategic map's first offer of each step.
constexpr int SAMPLE_CAMPAIGN_STEPS = 9;
extern const int g_sampleScenarioNumbers[SAMPLE_CAMPAIGN_STEPS];
