/*
 * Builds scenario text by appending to one string: headers and key=value lines land strictly in
 * call order, so a Line belongs to whichever Section was written last. Both calls return the
 * writer, which lets a section and its lines be chained in one statement. The skirmish takes its
 * house, unit and structure names from the game's type tables, so the text follows any change of a
 * name there.
 */
#include "tools/scenario_writer.h"

#include "world/tables.h"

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

std::string ScenarioWriter_Skirmish()
{
    const std::string player = g_houseTypeInfo[0].name;
    const std::string enemy = g_houseTypeInfo[1].name;
    const std::string tank = g_unitTypeInfo[UNIT_TANK].o.name;
    const std::string trike = g_unitTypeInfo[UNIT_TRIKE].o.name;
    const std::string soldier = g_unitTypeInfo[UNIT_SOLDIER].o.name;
    const std::string windtrap = g_structureTypeInfo[STRUCTURE_WINDTRAP].o.name;

    ScenarioWriter w;
    w.Section("BASIC").Line("WinFlags", "3").Line("LoseFlags", "1").Line("TacticalPos", "1300").Line("CursorPos", "1950")
        .Line("MapScale", "0");
    w.Section("MAP").Line("Seed", "1717").Line("Field", "1950").Line("Bloom", "2100");
    w.Section(player).Line("Brain", "Human").Line("Credits", "1000").Line("Quota", "3000").Line("MaxUnit", "25");
    w.Section(enemy).Line("Brain", "CPU").Line("Credits", "1000").Line("MaxUnit", "25");
    // The IDs run on across both houses, ID000 to ID005, because they are the keys of one section
    // and must differ.
    w.Section("UNITS")
        .Line("ID000", player + "," + tank + ",256,1940,64,Guard")
        .Line("ID001", player + "," + trike + ",256,2004,64,Guard")
        .Line("ID002", player + "," + soldier + ",200,1876,64,Guard")
        .Line("ID003", enemy + "," + tank + ",256,1944,192,Guard")
        .Line("ID004", enemy + "," + trike + ",256,2008,192,Guard")
        .Line("ID005", enemy + "," + soldier + ",128,1880,192,Guard");
    w.Section("STRUCTURES").Line("ID000", player + "," + windtrap + ",256,1800").Line("ID001", enemy + "," + windtrap + ",256,1820");
    w.Section("REINFORCEMENTS").Line("0", enemy + "," + trike + ",East,3+");
    w.Section("TEAMS").Line("1", enemy + ",Kamikaze,Wheeled,1,3,");
    w.Section("KAVEX").Line(tank, "2");
    return w.text;
}
