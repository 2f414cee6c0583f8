// Scenario texts read into a reset world: every section, the edge cases of
// the format, and hostile lines that must be skipped without harm.
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "frame/file.h"
#include "tools/capture.h"
#include "tools/scenario_writer.h"
#include "tools/temptree.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test reads its texts as the scenario load does, inside the raised load
// counter, and ends the load as it does.
struct ScenarioRead : testing::Test {
    // googletest runs this after a failed ASSERT as well, so a test that stops early does not
    // leave the counter raised for the next one.
    void TearDown() override { g_loadInProgress = 0; }
};

}  // namespace

// Clears houses, scenario data and stock, so that what a test finds afterwards came from its own
// text. Values that must be in place before the read, such as g_campaignId or g_tacticalPos, have
// to be set after this call, which zeroes them.
static void ResetForScenario()
{
    WorldFixture_Reset();
    House_PoolClear();
    g_playerHouse = nullptr;
    g_playerHouseId = 0;
    g_campaignId = 0;
    g_tacticalPos = 0;
    g_mapCursorPos = 0;
    // All zeroes is not the empty state of the reinforcement slots, which show 0xFFFF as their
    // unit index; the read itself has to write that mark.
    memset(&g_scenario, 0, sizeof(g_scenario));
    for (int16_t &stock : g_starportStock) stock = 0;
    Game_AllocReadBuffer(20000);
    g_loadInProgress = 1;
}

// Counts units of all houses and types. The filter also carries the search position: its last
// field starts at 0xFFFF and each call goes on from where the one before stopped, so one filter
// must serve the whole loop.
static int UnitCount()
{
    int n = 0;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) n++;
    return n;
}

static int TeamCount()
{
    int n = 0;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Team *t = Team_PoolFindNext(&filter); t != nullptr; t = Team_PoolFindNext(&filter)) n++;
    return n;
}

// Taken from the type table so that the scenario lines spell the name as the table does. It is
// built before main runs, so the table must be filled by then.
static const std::string kWindtrap = g_structureTypeInfo[STRUCTURE_WINDTRAP].o.name;

static std::string EdgeScenario()
{
    ScenarioWriter w;
    w.Section("BASIC").Line("WinFlags", "3").Line("LoseFlags", "1").Line("TimeOut", "9").Line("MapScale", "1")
        .Line("CursorPos", "1234").Line("WinPicture", "AVERYLONGNAME1234.WSA");
    // A cell key ends in column and row: C0001011 is column 10, row 11, thus cell 11 * 64 + 10 =
    // 714. The value 8 unveils its cell and 0 leaves it veiled; the second number is the ground
    // tile. The lists pair a cell on the map with 99999 and -3, which are off it.
    w.Section("MAP").Line("Seed", "4242").Line("C0001010", "8,123").Line("C0001011", "0,124")
        .Line("Bloom", "1500,99999").Line("Special", "1501,-3");
    w.Section("Brevanoth").Line("Brain", "Human").Line("Credits", "1500").Line("MaxUnit", "0");
    w.Section("Caldaris").Line("Brain", "cpu").Line("MaxUnit", "25").Line("Quota", "700");
    w.Section("Vinta").Line("Brain", "CPU").Line("MaxUnit", "20");
    w.Section("Sulari").Line("Credits", "50");
    // The fields are house, type, hitpoints in 256ths, packed tile, direction and action. Tile
    // 1300 is row 20, column 20; tile 325 is row 5, column 5, which map scale 1 leaves outside the
    // playable area.
    w.Section("UNITS").Line("ID000", "Brevanoth,Tank,128,1300,64,Guard").Line("ID001", "Caldaris,Quad,256,325,0,Hunt")
        .Line("ID002", "Brevanoth,Tank,256,1300,0,Guard").Line("ID002", "Brevanoth,Tank,64,1310,0,Guard");
    // An ID key names the pool slot and has the tile in its value, while a GEN key carries the
    // tile itself, here 1600, and gives no hitpoints.
    w.Section("STRUCTURES").Line("ID005", "Caldaris," + kWindtrap + ",300,1400").Line("GEN1600", "Brevanoth," + kWindtrap);
    w.Section("REINFORCEMENTS").Line("3", "Caldaris,Tank,Air,5+").Line("4", "Caldaris,Tank,HomeBase,5");
    // The two lines differ in the closing comma: the first has five commas and makes a team, the
    // second has four and is passed over.
    w.Section("TEAMS").Line("1", "Caldaris,Kamikaze,Tracked,2,5,").Line("2", "Caldaris,Normal,Foot,1,3");
    w.Section("KAVEX").Line("Quad", "4");
    return w.text;
}

TEST_F(ScenarioRead, EveryKeyAndTheEdgeCases) {
    for (uint8_t enhanced : {0, 1}) {
        ResetForScenario();
        g_enhancedRules = enhanced;
        g_tacticalPos = 777;
        g_timerGame = 321;
        std::string text = EdgeScenario();
        ASSERT_TRUE(Scenario_ReadText(text.c_str()));

        EXPECT_EQ(g_scenario.winFlags, 3);
        EXPECT_EQ(g_scenario.loseFlags, 1);
        EXPECT_EQ(g_scenario.timeOut, 9);
        EXPECT_EQ(g_scenario.mapScale, 1);
        EXPECT_EQ(g_scenario.mapSeed, 4242u);
        EXPECT_EQ(g_tacticalPos, 777);   // no TacticalPos keeps the view
        EXPECT_EQ(g_tacticalPosNext, 777);
        EXPECT_EQ(g_mapCursorPos, 1234);
        EXPECT_EQ(g_mapCursorPosNext, 1234);
        EXPECT_STREQ(g_scenario.pictureBriefing, "HARVEST.WSA");
        EXPECT_STREQ(g_scenario.pictureWin, "AVERYLONGNAME");   // 13 characters at most
        EXPECT_STREQ(g_scenario.pictureLose, "LOSTBILD.WSA");
        EXPECT_EQ(g_scenarioStartTick, 321u);

        // Houses: mixed-case human, lower-case cpu, no brain no house; the
        // player's 0 cap is 80 minus the computer caps.
        ASSERT_EQ(g_playerHouseId, 0u);
        ASSERT_EQ(g_playerHouse, House_PoolGet(0));
        EXPECT_TRUE(g_playerHouse->flags.human);
        EXPECT_EQ(g_playerHouse->credits, 1500);
        EXPECT_EQ(g_creditsOverStorage, 1500);
        EXPECT_EQ(g_playerHouse->unitCountMax, 35);
        EXPECT_TRUE(House_PoolGet(1)->flags.used);
        EXPECT_FALSE(House_PoolGet(1)->flags.human);
        EXPECT_EQ(House_PoolGet(1)->creditsQuota, 700);
        EXPECT_TRUE(House_PoolGet(2)->flags.used);
        EXPECT_FALSE(House_PoolGet(3)->flags.used);

        // Units: 128/256 of a 200-hp tank; the off-area quad stays in step 0;
        // a duplicate key is handled twice with its first value.
        PoolFilter tanks = {0, UNIT_TANK, 0xFFFF};
        Unit *first = Unit_PoolFindNext(&tanks);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->o.hitpoints, g_unitTypeInfo[UNIT_TANK].o.hitpoints / 2);
        EXPECT_TRUE(first->o.flags.byScenario);
        EXPECT_EQ(first->o.position, Tile_PackedToCentre(1300));
        EXPECT_EQ(first->orientation[0].currentDirection, 64);
        EXPECT_EQ(first->orientation[1].currentDirection, 64);
        EXPECT_EQ(first->nextAction, 0xFF);
        EXPECT_EQ(first->o.seenByHouses, 0xFF);   // the player sees its own units
        int fullTanks = 0, quarterTanks = 0;
        // The filter has moved past `first`, so this loop starts with the tank after it and counts
        // the two from ID002. House 0 in the filter keeps out the Caldaris reinforcement tanks. A
        // quarter tank would mean that the second ID002 line was read with its own 64.
        for (Unit *u = Unit_PoolFindNext(&tanks); u != nullptr; u = Unit_PoolFindNext(&tanks)) {
            if (u->o.hitpoints == g_unitTypeInfo[UNIT_TANK].o.hitpoints) fullTanks++;
            if (u->o.hitpoints == g_unitTypeInfo[UNIT_TANK].o.hitpoints / 4) quarterTanks++;
        }
        EXPECT_EQ(fullTanks, 2);
        EXPECT_EQ(quarterTanks, 0);
        PoolFilter quads = {1, UNIT_QUAD, 0xFFFF};
        EXPECT_NE(Unit_PoolFindNext(&quads), nullptr);

        // Structures: an ID slot at the tile with 300/256 clamped, or ignored
        // without the enhanced rules (both full); a GEN structure.
        Structure *s = Structure_PoolGet(5);
        ASSERT_TRUE(s->o.flags.used);
        EXPECT_EQ(s->o.hitpoints, g_structureTypeInfo[STRUCTURE_WINDTRAP].o.hitpoints);
        EXPECT_FALSE(s->o.flags.degrades);
        EXPECT_EQ(s->state, 0);
        EXPECT_EQ(Structure_AtPackedTile(1600)->o.houseId, 0);

        // Map cells, lists and the changed bits.
        EXPECT_TRUE(g_mapTiles[10 * 64 + 10].isUnveiled);
        EXPECT_EQ(g_mapTiles[10 * 64 + 10].groundTileId, 123);
        EXPECT_FALSE(g_mapTiles[11 * 64 + 10].isUnveiled);
        EXPECT_EQ(g_mapTiles[11 * 64 + 10].overlayTileId, g_tileIdVeiled & 0x7F);
        EXPECT_TRUE(g_terrainCopy[10 * 64 + 10] & 0x8000);
        EXPECT_EQ(g_mapTiles[1500].groundTileId, g_tileIdBloom);
        EXPECT_EQ(g_mapTiles[1501].groundTileId, g_tileIdBloom + 1);
        EXPECT_TRUE(g_terrainCopy[1500] & 0x8000);
        EXPECT_TRUE(g_terrainCopy[1501] & 0x8000);

        // Reinforcements: time 5 gives 31; '+' repeats only with the enhanced rules.
        const Reinforcement &r3 = g_scenario.reinforcements[3];
        ASSERT_NE(r3.unitIndex, 0xFFFF);
        EXPECT_EQ(r3.location, 4);
        EXPECT_EQ(r3.timeLeft, 31);
        EXPECT_EQ(r3.timeBetween, 31);
        EXPECT_EQ(r3.repeat, enhanced);
        EXPECT_EQ(g_scenario.reinforcements[4].location, 7);
        EXPECT_EQ(g_scenario.reinforcements[4].repeat, 0);
        EXPECT_TRUE(Unit_PoolGet(r3.unitIndex)->o.flags.isNotOnMap);
        EXPECT_EQ(g_scenario.reinforcements[0].unitIndex, 0xFFFF);

        // Teams: the line without the fifth comma makes none.
        EXPECT_EQ(TeamCount(), 1);
        EXPECT_EQ(g_starportStock[UNIT_QUAD], 4);
    }
}

// 128/256 gives half the hitpoints here. The value 300 in the larger scenario cannot tell the
// rules apart, because it is clamped to the same full hitpoints that the plain rules give.
TEST_F(ScenarioRead, IdStructureHitpointsWithEnhancedRules) {
    ResetForScenario();
    g_enhancedRules = 1;
    ScenarioWriter w;
    w.Section("Brevanoth").Line("Brain", "HUMAN");
    w.Section("STRUCTURES").Line("ID001", "Brevanoth," + kWindtrap + ",128,1400");
    ASSERT_TRUE(Scenario_ReadText(w.text.c_str()));
    EXPECT_EQ(Structure_PoolGet(1)->o.hitpoints, g_structureTypeInfo[STRUCTURE_WINDTRAP].o.hitpoints / 2);
}

// The limit lies between steps 2 and 3: steps 0 and 2 keep the quad on tile 325, steps 3 and 8
// drop it. The step is set after the reset, which puts it back to 0.
TEST_F(ScenarioRead, OffAreaUnitDroppedFromStepThree) {
    ScenarioWriter w;
    w.Section("BASIC").Line("MapScale", "1");
    w.Section("Brevanoth").Line("Brain", "Human");
    w.Section("UNITS").Line("ID000", "Brevanoth,Quad,256,325,0,Guard");
    for (uint16_t step : {0, 2, 3, 8}) {
        ResetForScenario();
        g_campaignId = step;
        ASSERT_TRUE(Scenario_ReadText(w.text.c_str()));
        EXPECT_EQ(UnitCount(), step > 2 ? 0 : 1) << step;
    }
}

TEST_F(ScenarioRead, NoHumanHouseFails) {
    ResetForScenario();
    ScenarioWriter w;
    w.Section("Brevanoth").Line("Brain", "CPU");
    w.Section("UNITS").Line("ID000", "Brevanoth,Quad,256,1300,0,Guard");
    // The report takes its number from here when a bare text is read; Scenario_ReadIni is given
    // the number as an argument.
    g_scenarioId = 1;
    {
        StderrCapture err;
        EXPECT_FALSE(Scenario_ReadText(w.text.c_str()));
        EXPECT_EQ(err.text(), "Scenario 1 names no human house\n");
    }
    EXPECT_EQ(UnitCount(), 0);

    // Read from its file, the scenario is named.
    TempTree tree;
    const std::string name = std::string("SCEN") + House_FileLetter(0) + "001.INI";
    tree.write("data/" + name, w.text);
    ASSERT_TRUE(File_Init());
    ResetForScenario();
    StderrCapture err;
    EXPECT_FALSE(Scenario_ReadIni(1, 0));
    EXPECT_EQ(err.text(), "Scenario 1 names no human house\nIn file '" + name + "'.\n");
    File_Uninit();
}

// Puts one bad line at a time into a scenario that has a human house. The read must still succeed,
// and the pools and the map must show no trace of the line.
TEST_F(ScenarioRead, HostileLinesAreSkipped) {
    struct Case {
        const char *section, *key;
        std::string value;
    };
    const std::string longValue(300, 'A');
    // The map has 64 * 64 = 4096 tiles, so 4096 is the first number beyond it. A unit line needs
    // five commas: ID004 has four, while ID005 has five around empty fields, so it gets past a
    // count of commas and must fail on its names. Other rows use unknown names, keys too short to
    // hold a number, and slots or tiles out of range.
    const Case cases[] = {
        {"UNITS", "ID000", "Brevanoth,Tank,256,4096,0,Guard"},
        {"UNITS", "ID001", "Brevanoth,Tank,256,-1,0,Guard"},
        {"UNITS", "ID002", "Brevanoth,Tonk,256,1300,0,Guard"},
        {"UNITS", "ID003", "Nobody,Tank,256,1300,0,Guard"},
        {"UNITS", "ID004", "Brevanoth,Tank,256,1300,0"},
        {"UNITS", "ID005", ",,,,,"},
        {"UNITS", "ID006", longValue},
        {"STRUCTURES", "ID255", "Brevanoth," + kWindtrap + ",256,1400"},
        {"STRUCTURES", "ID90", "Brevanoth," + kWindtrap + ",256,1400"},
        {"STRUCTURES", "I", "Brevanoth," + kWindtrap + ",256,1400"},
        {"STRUCTURES", "GEN9999", "Brevanoth," + kWindtrap},
        {"STRUCTURES", "G", "Brevanoth," + kWindtrap},
        {"STRUCTURES", "ID001", "Brevanoth,Hut,256,1400"},
        {"MAP", "C", "8,5"},
        {"MAP", "C1", "8,5"},
        {"MAP", "c0001010", "0,5"},
        {"REINFORCEMENTS", "16", "Brevanoth,Tank,Air,5"},
        {"REINFORCEMENTS", "-1", "Brevanoth,Tank,Air,5"},
        {"REINFORCEMENTS", "1", "Brevanoth,Tank,Sky,5"},
        {"TEAMS", "1", "Brevanoth,Dance,Foot,1,2,"},
        {"TEAMS", "1", ",,,,,"},
        {"KAVEX", "Tonk", "5"},
    };
    for (const Case &c : cases) {
        ResetForScenario();
        ScenarioWriter w;
        // None of these three can be used as written: scale 7 becomes 0, cursor 5000 becomes 0,
        // and the view at 4095, which is row 63 and column 63, is moved to row 54 and column 48.
        w.Section("BASIC").Line("MapScale", "7").Line("TacticalPos", "4095").Line("CursorPos", "5000");
        w.Section("Brevanoth").Line("Brain", "Human");
        w.Section("MAP").Line("Bloom", "5000,-3").Line("Field", "4096");
        w.Section(c.section).Line(c.key, c.value);
        ASSERT_TRUE(Scenario_ReadText(w.text.c_str())) << c.key;
        EXPECT_EQ(UnitCount(), 0) << c.key;
        EXPECT_EQ(Structure_AtPackedTile(1400), nullptr) << c.key;
        EXPECT_EQ(TeamCount(), 0) << c.key;
        for (const Reinforcement &r : g_scenario.reinforcements) EXPECT_EQ(r.unitIndex, 0xFFFF) << c.key;
        EXPECT_EQ(g_scenario.mapScale, 0);
        EXPECT_EQ(g_tacticalPos, 54 * 64 + 48);   // the view kept on the map
        EXPECT_EQ(g_mapCursorPos, 0);
        // The MAP rows have 5 as their ground tile, so a 5 here would mean that a malformed key
        // was taken for this cell.
        EXPECT_EQ(g_mapTiles[10 * 64 + 10].groundTileId == 5, false) << c.key;
    }
}

// Equal digests show that the result depends on the text alone: nothing of the first read may
// survive the reset, and any random choice during the read must fall the same way again.
TEST_F(ScenarioRead, SameTextSameWorld) {
    std::string text = EdgeScenario();
    ResetForScenario();
    ASSERT_TRUE(Scenario_ReadText(text.c_str()));
    uint64_t first = WorldFixture_Digest();
    ResetForScenario();
    ASSERT_TRUE(Scenario_ReadText(text.c_str()));
    EXPECT_EQ(WorldFixture_Digest(), first);
}
