/*
 * Checks the house rules: alliances, credits, power, storage, radar, and the periodic work of
 * House_Tick such as upkeep, reinforcements and deliveries. A test resets the world, sets up a
 * house, its structures or off-map units, makes one call or tick, and reads the result back from
 * the pools and globals. Messages are checked through the status line, where LoadHouseStrings has
 * replaced the texts by their numbers, so those strings have to be installed before anything is
 * posted. The houses, the scenario and the type tables are shared between tests, so changes a
 * reset may not undo are put back by hand.
 */
#include "frame/file.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/status.h"
#include "tests/world/sound_fake.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "tools/wsa_writer.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Strings the house logic posts, each its own number as text.
static void LoadHouseStrings()
{
    // The other entries are "-", so a message with an unexpected number still shows up in the
    // status text and fails the comparison.
    std::vector<std::string> texts(400, "-");
    for (int id : {50, 145, 270, 322, 331}) texts[id] = "s" + std::to_string(id);
    StringFile_Install(texts);
}

// The house tick with every timer due.
static void TickAll()
{
    // The jump is longer than the intervals of the house timers, so one tick does one round of
    // each periodic job. Countdowns therefore fall by one per call.
    g_timerGame += 20000;
    House_Tick();
}

TEST(House, FriendsTable) {
    for (uint8_t player : {1, 2}) {
        g_playerHouseId = player;
        for (uint8_t a = 0; a < HOUSE_MAX; a++) {
            for (uint8_t b = 0; b < HOUSE_MAX; b++) {
                bool expected;
                if (a == b) expected = true;
                else if (a == 3 || b == 3) expected = a + b == 4;   // 3 with 1 only
                else expected = a != player && b != player;
                EXPECT_EQ(House_AreFriends(a, b), expected) << int(a) << "," << int(b) << " player " << int(player);
            }
            EXPECT_FALSE(House_AreFriends(a, 0xFF));
            EXPECT_FALSE(House_AreFriends(0xFF, a));
        }
    }
    // 0xFF stands for no house and is not even a friend of itself.
    EXPECT_FALSE(House_AreFriends(0xFF, 0xFF));
}

TEST(House, NamesAndEmblems) {
    EXPECT_EQ(House_IndexFromName(g_houseTypeInfo[4].name), 4);
    std::string upper = g_houseTypeInfo[2].name;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(House_IndexFromName(upper.c_str()), 2);
    EXPECT_EQ(House_IndexFromName("nobody"), -1);
    EXPECT_EQ(House_IndexFromName(nullptr), -1);
    EXPECT_STREQ(House_EmblemAnimName(1), "FCADR.WSA");
    EXPECT_EQ(House_EmblemAnimName(3), nullptr);
}

TEST(House, CreditsWithinStorage) {
    struct Case {
        const char *what;
        uint8_t house;
        uint16_t over, storage, credits, campaign;
        uint16_t creditsAfter, overAfter;
        const char *posted;
    };
    // The player may hold credits up to the larger of storage and g_creditsOverStorage, the
    // starting credits he has no room for yet. With 3000 against a storage of 1000, 2500 stays and
    // 3500 is cut to 3000. Once storage reaches that allowance it drops to 0, and from campaign
    // step 2 a warning is posted. In the 200 / 256 case, 782 * 256 / 1000 rounds down to 200,
    // which is not yet enough for a warning. Zero storage must not lead to a division.
    const Case cases[] = {
        {"a computer house is cut", 1, 0, 1000, 5000, 1, 1000, 0, ""},
        {"the player over storage", 0, 0, 1000, 1500, 1, 1000, 0, "s145"},
        {"the player keeps the starting credits", 0, 3000, 1000, 2500, 1, 2500, 3000, ""},
        {"and is cut to them", 0, 3000, 1000, 3500, 1, 3000, 3000, "s145"},
        {"low credits above storage", 0, 3000, 1000, 50, 1, 50, 3000, "s331"},
        {"storage overtook the starting credits", 0, 500, 1000, 900, 2, 900, 0, "s322"},
        {"the warning waits for campaign step 2", 0, 500, 1000, 900, 1, 900, 0, ""},
        {"200 / 256 full is no warning", 0, 0, 1000, 782, 2, 782, 0, ""},
        {"no storage, no warning", 0, 0, 0, 0, 2, 0, 0, ""},
    };
    LoadHouseStrings();
    for (const Case &c : cases) {
        WorldFixture_Reset(0);
        // Empties the status line, so that the texts read below come from this case alone.
        Status_PostMessage(nullptr, -1);
        House *h = House_PoolGet(c.house);
        g_creditsOverStorage = c.over;
        g_campaignId = c.campaign;
        h->storage = c.storage;
        h->credits = c.credits;
        House_CheckCredits(h);
        EXPECT_EQ(h->credits, c.creditsAfter) << c.what;
        EXPECT_EQ(g_creditsOverStorage, c.overAfter) << c.what;
        EXPECT_EQ(WorldFixture_StatusTexts(), c.posted) << c.what;
    }
}

TEST(House, PowerAndStorageRecount) {
    LoadHouseStrings();
    const StructureTypeInfo &trap = g_structureTypeInfo[STRUCTURE_WINDTRAP];
    const StructureTypeInfo &refinery = g_structureTypeInfo[STRUCTURE_REFINERY];
    // Power in the type table is a usage, so a producer has a negative value and its output is the
    // negated number.
    ASSERT_LT(trap.power, 0);
    uint16_t p = static_cast<uint16_t>(-trap.power);
    uint16_t full = trap.o.hitpoints;
    struct Case {
        uint16_t hitpoints;
        bool enhanced;
        uint16_t output;
    };
    // Output falls with the hit points, but under the normal rules not below half. A type with 200
    // hit points and 90 left would give p / 2 normally and p * 90 / 200 under the enhanced rules.
    // The products are divided last, because integer division first would lose the fraction.
    const Case cases[] = {
        {full, false, p},
        {full, true, p},
        {static_cast<uint16_t>(full * 3 / 4), false, static_cast<uint16_t>(p * (full * 3 / 4) / full)},
        {static_cast<uint16_t>(full / 2 - 10), false, static_cast<uint16_t>(p / 2)},
        {static_cast<uint16_t>(full / 2 - 10), true, static_cast<uint16_t>(p * (full / 2 - 10) / full)},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        g_enhancedRules = c.enhanced;
        Structure *t = StructureFixture_Place(STRUCTURE_WINDTRAP, 0, 10, 10);
        StructureFixture_Place(STRUCTURE_REFINERY, 0, 20, 10);
        ASSERT_TRUE(t);
        t->o.hitpoints = c.hitpoints;
        Status_PostMessage(nullptr, -1);
        House_RecountPower(0);
        House *h = House_PoolGet(0);
        EXPECT_EQ(h->powerOutput, c.output) << c.hitpoints << " enhanced " << c.enhanced;
        EXPECT_EQ(h->powerUsage, refinery.power);
        EXPECT_EQ(h->storage, trap.storage + refinery.storage);
        // The shortage message is expected only when output is below usage; equal values post
        // nothing.
        EXPECT_EQ(WorldFixture_StatusTexts(), h->powerOutput < h->powerUsage ? "s270" : "");
    }

    // Storage stops at 32000.
    StructureFixture_Reset();
    // The type table is global, so the real value is kept and put back at the end for the tests
    // that follow.
    uint16_t saved = g_structureTypeInfo[STRUCTURE_SILO].storage;
    g_structureTypeInfo[STRUCTURE_SILO].storage = 20000;
    StructureFixture_Place(STRUCTURE_SILO, 1, 10, 10);
    StructureFixture_Place(STRUCTURE_SILO, 1, 20, 10);
    // Two silos of 20000 add up to 40000, which would still fit in 16 bits; the limit of 32000 is
    // a rule of its own.
    House_RecountStorage(1);
    EXPECT_EQ(House_PoolGet(1)->storage, 32000);
    // A power recount must not lift the limit either.
    House_RecountPower(1);
    EXPECT_EQ(House_PoolGet(1)->storage, 32000);
    g_structureTypeInfo[STRUCTURE_SILO].storage = saved;
}

TEST(House, RadarStaysWithoutAnOutpost) {
    StructureFixture_Reset();
    House *h = House_PoolGet(0);
    // ownedTypes has one bit per structure type, so zero means the house has no outpost.
    h->ownedTypes = 0;
    EXPECT_EQ(House_SwitchRadar(0), 0);
    EXPECT_FALSE(h->flags.radarOn);
    EXPECT_EQ(House_SwitchRadar(1), 0) << "only the player's house has a radar";
}

TEST(House, RadarAnimationRunsForwardOnAndBackwardOff) {
    TempTree tree;
    WsaFixture f;
    f.width = 4;
    f.height = 4;
    // Frame k is filled with the value 10 + k, so a single pixel on the display tells which frame
    // was shown last.
    for (uint8_t k = 0; k < 4; k++) f.frames.push_back(Bytes(16, static_cast<uint8_t>(10 + k)));
    tree.write("data/STATIC.WSA", Wsa_Write(f));
    // The file layer is restarted after the animation is written, so that it finds the new data
    // directory.
    File_Uninit();
    ASSERT_TRUE(File_Init());
    StructureFixture_Reset();
    House *h = House_PoolGet(0);
    h->ownedTypes = 1u << STRUCTURE_OUTPOST;
    h->powerOutput = 10;
    h->powerUsage = 5;
    // Without a map scale the minimap drawn after the animation plots nothing.
    g_scenario.mapScale = 0xFFFF;

    ASSERT_TRUE(TestScreens_Init());   // another test may have freed them
    // The last frame shown stays on the display: 3 going on, 1 going off.
    // Each of the four frames is followed by one palette-cycling step, and
    // the wait for the voice to end steps no speech queue of its own.
    const uint8_t *display = GFX_GetScreenBuffer(0);
    g_soundPumpCount = 0;
    EXPECT_EQ(House_SwitchRadar(0), 1);
    EXPECT_TRUE(h->flags.radarOn);
    EXPECT_EQ(g_soundLastFeedback, 28);
    EXPECT_EQ(display[136 * SCREEN_WIDTH + 256], 13);
    EXPECT_EQ(g_soundPumpCount, 4u);
    // The result tells whether this call switched the radar on, not whether it is on: it is 0 here
    // with the radar running, and 0 again below when it goes off.
    EXPECT_EQ(House_SwitchRadar(0), 0) << "already on";

    h->powerUsage = 20;   // short of power
    g_soundPumpCount = 0;
    EXPECT_EQ(House_SwitchRadar(0), 0);
    EXPECT_FALSE(h->flags.radarOn);
    EXPECT_EQ(g_soundLastFeedback, 29);
    EXPECT_EQ(display[136 * SCREEN_WIDTH + 256], 11);
    EXPECT_EQ(g_soundPumpCount, 4u);
    // The scenario is global, so the map scale is set back for later tests.
    g_scenario.mapScale = 0;
    File_Uninit();
}

TEST(HouseTick, UpkeepTakesWhatThereIs) {
    StructureFixture_Reset();
    LoadHouseStrings();
    // The same tick also checks credits against storage. With no structures that is 0, so without
    // this allowance the 100 credits would be cut away.
    g_creditsOverStorage = 5000;
    House_PoolGet(0)->credits = 100;
    House_PoolGet(2)->credits = 0;
    TickAll();
    EXPECT_EQ(House_PoolGet(0)->credits, 99);
    // Upkeep takes 1 credit but must not carry an empty account below zero.
    EXPECT_EQ(House_PoolGet(2)->credits, 0);
}

TEST(HouseTick, StockRefill) {
    struct Case {
        // -1 marks an item that is sold out and comes back as 1. 0 stays 0, and 10 is the most a
        // stock grows to.
        int16_t before, after;
    } cases[] = {{-1, 1}, {3, 4}, {9, 10}, {10, 10}, {0, 0}};
    for (const Case &c : cases) {
        StructureFixture_Reset();
        Random_SeedLcg(77);
        // Draws the item the tick is going to pick, then seeds again so that the tick repeats the
        // draw. This holds as long as the refill makes the first draw from this generator within
        // the tick.
        uint16_t t = Random_LcgRange(0, 26);
        Random_SeedLcg(77);
        g_starportStock[t] = c.before;
        TickAll();
        EXPECT_EQ(g_starportStock[t], c.after) << c.before;
    }
}

// A unit index of 0xFFFF marks a reinforcement slot as free.
static void ClearReinforcements()
{
    for (Reinforcement &r : g_scenario.reinforcements) r = Reinforcement{0xFFFF, 0, 0, 0, 0};
}

static Unit *OffMap(uint8_t type, uint8_t houseId)
{
    // The unit is made as if a game were being loaded, with no place on the map. The count goes
    // back down at once, so the ticks that follow run as in normal play.
    g_loadInProgress++;
    Unit *u = Unit_New(0xFFFF, type, houseId, UNIT_OFF_MAP, 0);
    g_loadInProgress--;
    return u;
}

TEST(HouseTick, AirReinforcementsShareOneCarryall) {
    StructureFixture_Reset();
    ClearReinforcements();
    Unit *a = OffMap(UNIT_TANK, 1);
    Unit *b = OffMap(UNIT_QUAD, 1);
    ASSERT_TRUE(a && b);
    // Both entries have a time of 1 and so fall due in the same tick.
    g_scenario.reinforcements[2] = Reinforcement{a->o.index, LOCATION_AIR, 1, 0, 0};
    g_scenario.reinforcements[5] = Reinforcement{b->o.index, LOCATION_ENEMYBASE, 1, 0, 0};
    TickAll();

    int carryalls = 0;
    Unit *carrier = nullptr;
    // The last field is the search position, which Unit_PoolFindNext moves on; 0xFFFF starts from
    // the beginning.
    PoolFilter filter = {1, UNIT_CARRYALL, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        carryalls++;
        carrier = u;
    }
    ASSERT_EQ(carryalls, 1);
    EXPECT_TRUE(carrier->o.flags.carrying);
    EXPECT_TRUE(carrier->o.flags.byScenario);
    // The units form a chain through linkedIndex. The later entry goes in front, so the carryall
    // points to b, b to a, and 0xFF ends the chain.
    EXPECT_EQ(carrier->o.linkedIndex, b->o.index);
    EXPECT_EQ(b->o.linkedIndex, a->o.index);
    EXPECT_EQ(a->o.linkedIndex, 0xFF);
    EXPECT_EQ(g_scenario.reinforcements[2].unitIndex, 0xFFFF);
    EXPECT_EQ(g_scenario.reinforcements[5].unitIndex, 0xFFFF);
}

TEST(HouseTick, EdgeReinforcementRepeats) {
    StructureFixture_Reset();
    ClearReinforcements();
    Unit *a = OffMap(UNIT_TRIKE, 1);
    ASSERT_TRUE(a);
    // Time left 2, interval 7, repeating: the first tick leaves 1, and the second brings the unit
    // in.
    g_scenario.reinforcements[0] = Reinforcement{a->o.index, LOCATION_NORTH, 2, 7, 1};
    TickAll();
    EXPECT_EQ(g_scenario.reinforcements[0].timeLeft, 1) << "still waiting";
    EXPECT_TRUE(a->o.flags.isNotOnMap);
    TickAll();
    EXPECT_FALSE(a->o.flags.isNotOnMap);
    const Reinforcement &r = g_scenario.reinforcements[0];
    // Once the unit has arrived, the slot must hold a new one of the same type, waiting off the
    // map with the full interval ahead of it.
    ASSERT_NE(r.unitIndex, a->o.index);
    Unit *next = Unit_PoolGet(r.unitIndex);
    EXPECT_EQ(next->o.type, UNIT_TRIKE);
    EXPECT_EQ(next->o.position, UNIT_OFF_MAP);
    EXPECT_EQ(r.timeLeft, 7);
}

TEST(HouseTick, StarportDelivery) {
    StructureFixture_Reset();
    ClearReinforcements();
    House *h = House_PoolGet(0);
    Unit *ordered = OffMap(UNIT_TANK, 0);
    ASSERT_TRUE(ordered);
    h->starportOrderHead = ordered->o.index;
    h->starportCountdown = 0;
    g_starportOrderStructure = 0xFFFF;
    TickAll();
    // With nowhere to deliver to, the countdown is set to 1 so that the next tick tries again, and
    // the order is kept.
    EXPECT_EQ(h->starportCountdown, 1) << "no starport";
    EXPECT_EQ(h->starportOrderHead, ordered->o.index);

    StructureFixture_Place(STRUCTURE_STARPORT, 0, 20, 20);
    g_soundLastFeedback = -1;
    TickAll();
    // The order has moved onto the frigate, so the list is empty and the countdown starts over at
    // the delay of the house.
    EXPECT_EQ(h->starportOrderHead, 0xFFFF);
    EXPECT_EQ(h->starportCountdown, g_houseTypeInfo[0].starportDelay);
    EXPECT_EQ(g_soundLastFeedback, 38);
    PoolFilter filter = {0, UNIT_FRIGATE, 0xFFFF};
    Unit *frigate = Unit_PoolFindNext(&filter);
    ASSERT_NE(frigate, nullptr);
    EXPECT_EQ(frigate->o.linkedIndex, ordered->o.index);
    EXPECT_TRUE(frigate->o.flags.carrying);
}

TEST(HouseTick, HarvesterDeliveredToARefinery) {
    StructureFixture_Reset();
    ClearReinforcements();
    LoadHouseStrings();
    Structure *refinery = StructureFixture_Place(STRUCTURE_REFINERY, 0, 20, 20);
    ASSERT_TRUE(refinery);
    Status_PostMessage(nullptr, -1);
    g_creditsOverStorage = 0;
    House_PoolGet(0)->credits = 0;
    TickAll();
    // Searches within the text instead of comparing all of it, since the same tick may post other
    // messages.
    EXPECT_NE(WorldFixture_StatusTexts().find("s50"), std::string::npos);
    PoolFilter filter = {0, UNIT_CARRYALL, 0xFFFF};
    Unit *carrier = Unit_PoolFindNext(&filter);
    ASSERT_NE(carrier, nullptr);
    // 0xFF would mean an empty carryall, and it must be ruled out before the index is used for a
    // lookup.
    ASSERT_NE(carrier->o.linkedIndex, 0xFF);
    EXPECT_EQ(Unit_PoolGet(carrier->o.linkedIndex)->o.type, UNIT_HARVESTER);

    // The harvester on its way counts: none more is sent.
    Status_PostMessage(nullptr, -1);
    TickAll();
    EXPECT_EQ(WorldFixture_StatusTexts().find("s50"), std::string::npos);
}
