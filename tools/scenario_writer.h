// Scenario texts for tests: sections and key=value lines in the INI layout
// the scenario loader reads, with CR LF line ends like the game's files.
#pragma once

#include <string>

struct ScenarioWriter {
    std::string text;

    ScenarioWriter &Section(const std::string &name);
    ScenarioWriter &Line(const std::string &key, const std::string &value);
};

// A small battle in the scenario file layout: the player's house (house 0)
// and a computer house (house 1), each with a windtrap and a few units facing
// each other across a spice field, a team, a reinforcement and starport stock.
std::string ScenarioWriter_Skirmish();
