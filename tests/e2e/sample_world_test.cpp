// The sample set's scenarios and compiled scripts in the game world alone:
// the first mission loaded through the program's own loaders and played by
// the world's loops, without screens. Orders are given as the interface
// would give them.
#include "frame/file.h"
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/tiles.h"
#include "tools/sampledata.h"
#include "tests/e2e/sample_tree.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "world/house.h"
#include "world/index.h"
#include "world/object.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/tile.h"
#include "world/unit.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A test makes one as its first local. The constructor brings the parts up in dependency order and
// loads the scenario last; the destructor body shuts the game down before the TempTree base is
// destroyed, so the game is not left running on a tree that is gone.
struct SampleWorld : TempTree {
    // Failures here are recorded but do not stop construction, as gtest's ASSERT macros cannot
    // return from a constructor. That is why the tests check the pointers they look up before
    // using them.
    SampleWorld()
    {
        // The links must exist before File_Init, which indexes the data directory, and the script
        // and scenario loaders below read through that index.
        SampleData_Link(*this);
        EXPECT_TRUE(TestScreens_Init());
        EXPECT_TRUE(File_Init());
        String_Init();
        EXPECT_GT(Script_LoadProgram("TEAM.EMC", g_teamScript, g_teamCommandTable), 0u);
        EXPECT_GT(Script_LoadProgram("BUILD.EMC", g_structureScript, g_structureCommandTable), 0u);
        Game_AllocReadBuffer(20000);
        // The game clock starts anew, and the loops' due times with it.
        g_timerGame = 1;
        Game_StartWorldTimers();
        Game_LoadScenario(HOUSE_BREVANOTH, 1);
    }
    ~SampleWorld() { Game_Shutdown(); }
};

// Returns the first unit of that house and type, or null when the house has none. 0xFFFF is the
// start position of a search.
Unit *FirstUnit(uint8_t house, uint8_t type)
{
    PoolFilter filter{house, type, 0xFFFF};
    return Unit_PoolFindNext(&filter);
}

int CountStructures(uint8_t house, uint8_t type)
{
    PoolFilter filter{house, type, 0xFFFF};
    // The filter carries the search position from call to call, so the same object must be passed
    // until null comes back; a fresh filter in the loop would find the first structure forever.
    int n = 0;
    while (Structure_PoolFindNext(&filter) != nullptr) n++;
    return n;
}

// Runs the world's loops tick by tick, as the playing pass does, until
// `done` holds; false when it did not within `limit` ticks.
bool Play(uint32_t limit, const std::function<bool()> &done)
{
    // `done` is asked before a tick, so a condition that already holds costs no time. It runs up
    // to limit + 1 times, 601 times for a limit of 600, and must not change the world.
    for (uint32_t i = 0; i < limit; i++) {
        if (done()) return true;
        // The clock moves before the loops run, because their due times are compared with it; with
        // a clock that stood still they would not come due again.
        g_timerGame++;
        Team_UpdateAll();
        Unit_UpdateAll();
        Structure_UpdateAll();
        House_Tick();
    }
    // The last tick of the loop has not been judged yet, so the condition is asked once more.
    return done();
}

// Gives the position in the packed form that move targets are built from, so the two can be
// compared directly.
PackedTile TileOf(const Unit *u)
{
    return Tile_PackedFromPos(u->o.position);
}

}  // namespace

TEST(SampleWorld, AUnitOrderedToMoveArrives)
{
    SampleWorld world;
    Unit *tank = FirstUnit(HOUSE_BREVANOTH, UNIT_TANK);
    ASSERT_NE(tank, nullptr);
    // Row 28, column 30 on a map of 64 tiles to a row: 28 * 64 + 30 = 1822.
    const PackedTile target = static_cast<PackedTile>(28 * 64 + 30);
    // The target is set before the action, so the tank already has somewhere to go when it starts
    // to move.
    Unit_SetMoveTarget(tank, Index_Make(target, INDEX_TILE));
    Unit_ChangeAction(tank, ACTION_MOVE);
    EXPECT_TRUE(Play(4000, [&] { return TileOf(tank) == target; }));
    // Reaching the tile and ending the order are separate events, so the return to guard gets a
    // time limit of its own.
    EXPECT_TRUE(Play(600, [&] { return tank->action == ACTION_GUARD; }));
}

TEST(SampleWorld, TheHarvesterBringsCredits)
{
    SampleWorld world;
    ASSERT_NE(g_playerHouse, nullptr);
    // A copy, since the house's own count changes while the world runs.
    const uint16_t start = g_playerHouse->credits;
    Unit *harvester = FirstUnit(HOUSE_BREVANOTH, UNIT_HARVESTER);
    ASSERT_NE(harvester, nullptr);
    // Filling up and delivering are waited for in two stages, so a failure tells which half did
    // not work. The streamed load is read after Play has returned and shows the final value.
    EXPECT_TRUE(Play(8000, [&] { return harvester->load >= 100; })) << "load " << harvester->load;
    EXPECT_TRUE(Play(8000, [&] { return g_playerHouse->credits > start; })) << "credits " << g_playerHouse->credits;
}

TEST(SampleWorld, TheMcvDeploysAsAYard)
{
    SampleWorld world;
    Unit *mcv = FirstUnit(HOUSE_BREVANOTH, UNIT_MCV);
    ASSERT_NE(mcv, nullptr);
    // With exactly one yard at the start, a count of two below can come only from the deployed
    // unit.
    ASSERT_EQ(CountStructures(HOUSE_BREVANOTH, STRUCTURE_CONSTRUCTION_YARD), 1);
    Unit_ChangeAction(mcv, ACTION_DEPLOY);
    EXPECT_TRUE(Play(600, [] { return CountStructures(HOUSE_BREVANOTH, STRUCTURE_CONSTRUCTION_YARD) == 2; }));
    // The unit must be gone from the pool as well, not just joined by a yard. `mcv` is not used
    // again, as its slot no longer holds that unit.
    EXPECT_EQ(FirstUnit(HOUSE_BREVANOTH, UNIT_MCV), nullptr);
}

TEST(SampleWorld, TheFactoryHandsOutWhatItBuilt)
{
    SampleWorld world;
    PoolFilter filter{HOUSE_BREVANOTH, STRUCTURE_LIGHT_FACTORY, 0xFFFF};
    Structure *factory = Structure_PoolFindNext(&filter);
    ASSERT_NE(factory, nullptr);
    auto trikes = [] {
        // A fresh filter per call restarts the search; one kept outside the lambda would already
        // be at its end on the second count.
        PoolFilter f{HOUSE_BREVANOTH, UNIT_TRIKE, 0xFFFF};
        int n = 0;
        while (Unit_PoolFindNext(&f) != nullptr) n++;
        return n;
    };
    const int before = trikes();
    // A refused order stops the test here instead of after 6000 ticks of waiting.
    ASSERT_TRUE(Structure_StartProduction(factory, UNIT_TRIKE));
    EXPECT_TRUE(Play(6000, [&] { return trikes() == before + 1; }));
}

// The sample's texts where the program shows them: every text it formats
// shows each argument it is given, and the order buttons carry the orders'
// names.
TEST(SampleTexts, FormattedTextsShowTheirArgumentsAndOrdersTheirNames)
{
    // Only files and texts are needed, so no SampleWorld is made and the test closes both itself
    // at the end.
    TempTree tree;
    SampleData_Link(tree);
    ASSERT_TRUE(File_Init());
    String_Init();
    // `args` go into the text with that id, and each entry of `shown` must appear in the result.
    // Text 46 is given 37 and must show "37%", so the percent sign comes from the text itself.
    struct Case {
        uint16_t id;
        std::vector<FormatArg> args;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {19, {"Brevanoth", "Tank"}, {"Brevanoth", "Tank"}},
        {21, {1234}, {"1234"}},
        {22, {7, 45}, {"7", "45"}},
        {46, {37}, {"37%"}},
        {85, {9}, {"9"}},
        {88, {1234, 987}, {"1234", "987"}},
        {121, {47}, {"47%"}},
        {122, {47}, {"47%"}},
        {123, {47}, {"47%"}},
        {124, {47}, {"47%"}},
        {134, {"Windtrap"}, {"Windtrap"}},
        {137, {"Trike"}, {"Trike"}},
        {144, {63}, {"63%"}},
        {146, {11, 22}, {"11", "22"}},
        {161, {345}, {"345"}},
        {177, {678}, {"678"}},
        {179, {12}, {"12"}},
        {187, {456}, {"456"}},
    };
    for (const Case &c : cases) {
        char text[160];
        ASSERT_GE(String_Format(text, sizeof(text), String_Get(c.id), c.args), 0) << c.id;
        // Only the arguments are searched for, which leaves the wording around them free to
        // change.
        for (const std::string &part : c.shown) EXPECT_NE(std::string(text).find(part), std::string::npos) << c.id << ": " << text;
    }
    char started[160];
    String_Format(started, sizeof(started), String_Get(137), {"Trike"});
    EXPECT_STREQ(started, "Production of Trike started.");
    // Text 131 holds just "is ready."; the name and the blank are put in front of it by the
    // caller.
    EXPECT_EQ(std::string("Trike ") + String_Get(131), "Trike is ready.");
    for (const ActionTypeInfo &a : g_actionTypeInfo) EXPECT_STREQ(String_Get(a.stringId), a.name) << a.stringId;
    String_Uninit();
    File_Uninit();
}
