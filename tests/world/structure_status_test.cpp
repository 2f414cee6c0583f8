// Which house's structures speak on the status line: the player's report
// what they build, finish, wait for and switch, and their demolition; a
// computer house's structures do the same work without a word.
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/status.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "tools/test_screens.h"
#include "world/house.h"
#include "world/script_structure.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strings 129..141, each its own number as text.
void LoadStructureStrings()
{
    std::vector<std::string> texts(400, "-");
    for (int id = 129; id <= 141; id++) texts[id] = "s" + std::to_string(id);
    String_Uninit();
    String_LoadTable(StringFile_Build(texts), false, 0, -1);
}

// One pass of the structure loop in which every timer fires. The loop's due
// times outlive each test while other tests set the clock back, so the pass
// runs on the clock's last tick, where every due time has come; the new ones
// wrap to just past 0 and come again on any clock a later test sets.
void Pass(Structure *, House *)
{
    uint32_t clock = g_timerGame;
    g_timerGame = 0xFFFFFFFFu;
    Structure_UpdateAll();
    g_timerGame = clock;
}

void Nothing(Structure *, House *) {}

// Production started with one step of work left.
void AlmostBuilt(Structure *s, uint16_t type)
{
    ASSERT_TRUE(Structure_StartProduction(s, type));
    s->countdown = 1;
}

}  // namespace

TEST(StructureStatus, OnlyThePlayersStructuresPostTheirStrings) {
    struct Case {
        uint16_t stringId;
        uint8_t type;
        void (*prepare)(Structure *, House *);   // before the status line is cleared
        void (*act)(Structure *, House *);
        bool (*done)(const Structure *, const House *);   // the work happened, for either house
    };
    const Case cases[] = {
        {129, STRUCTURE_HIGH_TECH, [](Structure *s, House *) { AlmostBuilt(s, UNIT_CARRYALL); }, Pass,
         [](const Structure *s, const House *) { return s->state == 2; }},
        {130, STRUCTURE_CONSTRUCTION_YARD, [](Structure *s, House *) { AlmostBuilt(s, STRUCTURE_WINDTRAP); }, Pass,
         [](const Structure *s, const House *) { return s->state == 2 || s->o.linkedIndex == 0xFF; }},
        {131, STRUCTURE_LIGHT_FACTORY, [](Structure *s, House *) { AlmostBuilt(s, UNIT_TRIKE); }, Pass,
         [](const Structure *s, const House *) { return s->state == 2; }},
        {132, STRUCTURE_LIGHT_FACTORY,
         [](Structure *s, House *h) {
             ASSERT_TRUE(Structure_StartProduction(s, UNIT_TRIKE));
             h->credits = 0;
         },
         Pass, [](const Structure *s, const House *) { return s->state == 1 && s->countdown != 0; }},
        {133, STRUCTURE_WINDTRAP, Nothing, [](Structure *s, House *) { ScriptStructure_Demolish(&s->o.script); },
         [](const Structure *s, const House *) { return Structure_AtPackedTile(Tile_PackedFromPos(s->o.position)) == nullptr; }},
        {136, STRUCTURE_LIGHT_FACTORY, [](Structure *, House *h) { h->unitCountMax = 0; },
         [](Structure *s, House *) { Structure_StartProduction(s, UNIT_TRIKE); },
         [](const Structure *s, const House *) { return s->o.linkedIndex == 0xFF; }},
        {137, STRUCTURE_LIGHT_FACTORY, Nothing, [](Structure *s, House *) { Structure_StartProduction(s, UNIT_TRIKE); },
         [](const Structure *s, const House *) { return s->o.linkedIndex != 0xFF; }},
        {138, STRUCTURE_WINDTRAP,
         [](Structure *s, House *) {
             s->o.hitpoints = 50;
             Structure_SetRepairing(s, 1, nullptr);
         },
         [](Structure *s, House *) { Structure_SetRepairing(s, 0, nullptr); },
         [](const Structure *s, const House *) { return !s->o.flags.repairing; }},
        {139, STRUCTURE_WINDTRAP, [](Structure *s, House *) { s->o.hitpoints = 50; },
         [](Structure *s, House *) { Structure_SetRepairing(s, 1, nullptr); },
         [](const Structure *s, const House *) { return s->o.flags.repairing != 0; }},
        {140, STRUCTURE_HEAVY_FACTORY,
         [](Structure *s, House *) {
             s->upgradePoints = 100;
             Structure_SetUpgrading(s, 1, nullptr);
         },
         [](Structure *s, House *) { Structure_SetUpgrading(s, 0, nullptr); },
         [](const Structure *s, const House *) { return !s->o.flags.upgrading; }},
        {141, STRUCTURE_HEAVY_FACTORY, [](Structure *s, House *) { s->upgradePoints = 100; },
         [](Structure *s, House *) { Structure_SetUpgrading(s, 1, nullptr); },
         [](const Structure *s, const House *) { return s->o.flags.upgrading != 0; }},
    };
    ASSERT_TRUE(TestScreens_Init());   // the status line composes on work screen 1
    for (const Case &c : cases) {
        for (uint8_t houseId : {0, 1}) {
            StructureFixture_Reset();
            LoadStructureStrings();
            House *h = House_PoolGet(houseId);
            h->credits = 5000;
            Structure *s = StructureFixture_Place(c.type, houseId, 10, 10);
            ASSERT_NE(s, nullptr) << c.stringId;
            c.prepare(s, h);
            Status_PostMessage(nullptr, -1);
            c.act(s, h);

            std::string what = "string " + std::to_string(c.stringId) + ", house " + std::to_string(houseId);
            EXPECT_TRUE(c.done(s, h)) << what;
            std::string text = "s" + std::to_string(c.stringId);
            if (houseId == g_playerHouseId) {
                EXPECT_NE(WorldFixture_StatusTexts().find(text), std::string::npos) << what << ": " << WorldFixture_StatusTexts();
            } else {
                EXPECT_EQ(WorldFixture_StatusTexts(), "") << what;
            }
        }
    }
    Status_PostMessage(nullptr, -1);
    String_Uninit();
}
