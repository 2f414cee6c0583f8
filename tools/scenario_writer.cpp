#include "tools/scenario_writer.h"

ScenarioWriter &ScenarioWriter::Section(const std::string &name)
{
    text += "[" + name + "]\r\n";
    return *this;
}

ScenarioWriter &ScenarioWriter::Line(const std::string &key, const std::string &value)
{
    text += key + "=" + value + "\r\n";
    return *this;
}
