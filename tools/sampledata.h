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

// In a build with the stand-in synthesiser the set also holds placeholders
// of its two ROM images under these names, so that its directory serves as
// the synthesiser's ROM directory; with the system's library it holds none.
constexpr const char *SAMPLE_CONTROL_ROM = "CM32L_CONTROL.ROM";
constexpr const char *SAMPLE_PCM_ROM = "CM32L_PCM.ROM";
#ifdef TARMISOL_HAVE_MT32EMU
constexpr bool SAMPLE_HAS_ROMS = false;
#else
constexpr bool SAMPLE_HAS_ROMS = true;
#endif

// The scenario text of a house's campaign step (0-based). The set's own
// missions are won by destroying the enemy's buildings (win flags 3, lose
// flags 1); tests may ask for other flags.
std::string SampleData_Scenario(uint8_t house, int step, uint16_t winFlags = 3, uint16_t loseFlags = 1);

// Number of scenarios of each house's campaign and their file numbers, in
// campaign order: the strategic map's first offer of each step.
constexpr int SAMPLE_CAMPAIGN_STEPS = 9;
extern const int g_sampleScenarioNumbers[SAMPLE_CAMPAIGN_STEPS];
