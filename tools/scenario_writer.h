// Scenario texts for tests: sections and key=value lines in the INI layout
// the scenario loader reads, with CR LF line ends like the game's files.
#pragma once

#include <string>

struct ScenarioWriter {
    std::string text;

    ScenarioWriter &Section(const std::string &name);
    ScenarioWriter &Line(const std::string &key, const std::string &value);
};
