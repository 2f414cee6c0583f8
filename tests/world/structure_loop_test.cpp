/*
 * Drives Structure_UpdateAll by moving g_timerGame by hand and checks what one step of each kind
 * of work does: production, upgrades, repairs, decay and a computer yard placing its product. The
 * power cap is tested by calling its function directly. Each test starts from a reset world with
 * no credits, so a test that expects paid work must fund the house first. Countdowns are kept in
 * 1/256 of a build step, which is why rates such as 256, 128 and 95 appear in the expected
 * numbers.
 */
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "tools/structure_fixture.h"
#include "world/house.h"
#include "world/speed.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

// One pass in which every timer of the loop fires.
static void Pass()
{
    // Far longer than the loop's intervals, so each timer is due. However large the jump, one call
    // does a single step of each kind of work, which lets the tests count passes as steps.
    g_timerGame += 30000;
    Structure_UpdateAll();
}

// What one production run took: passes until ready and credits spent.
struct Production {
    int steps;
    int charged;
};

// Work passes until the factory reports its product ready.
static Production Produce(Structure *s, House *h)
{
    Production run{0, 0};
    uint16_t before = h->credits;
    // State 2 means the product is ready. The limit of 1000 ends the loop when the factory is on
    // hold or lacks credits, and the step count then fails the test instead of hanging it.
    while (s->state != 2 && run.steps < 1000) {
        Pass();
        run.steps++;
    }
    run.charged = before - h->credits;
    return run;
}

// A quad needs 48 * 256 = 12288. At full health a step takes off 256, giving 48 steps; at half
// health 128, giving 96. At rate 95, 12288 / 95 is about 129.3, so the 130th step finishes it.
TEST(StructureLoop, ProductionTakesBuildTimeStepsAndChargesTheCost) {
    struct Case {
        const char *what;
        uint8_t houseId;
        uint16_t hitpoints;
        int steps;
    };
    const Case cases[] = {
        {"player at full health", 0, 350, 48},
        {"player at half health", 0, 175, 96},
        {"computer in the first campaign step", 1, 350, 130},   // rate 95
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        House *h = House_PoolGet(c.houseId);
        h->credits = 5000;
        Structure *s = StructureFixture_Place(STRUCTURE_LIGHT_FACTORY, c.houseId, 10, 10);
        ASSERT_NE(s, nullptr);
        s->o.hitpoints = c.hitpoints;
        ASSERT_TRUE(Structure_StartProduction(s, UNIT_QUAD)) << c.what;
        EXPECT_EQ(s->countdown, 48 * 256);
        Production run = Produce(s, h);
        EXPECT_EQ(run.steps, c.steps) << c.what;
        // The price of 200 is spread over the steps with the remainder carried in fraction, so
        // rounding may leave up to 3 credits uncharged.
        EXPECT_GE(run.charged, 197) << c.what;
        EXPECT_LE(run.charged, 200) << c.what;
        // 130 steps of 95 would overshoot by 62; the countdown has to stop at 0 and the carried
        // fraction be cleared for the next product.
        EXPECT_EQ(s->countdown, 0);
        EXPECT_EQ(s->fraction, 0);
    }
}

// No credits are given at first, so the first pass cannot pay and the countdown stays put. The
// player's factory goes on hold and stays there after credits arrive; the computer's just tries
// again and does its first step of 95.
TEST(StructureLoop, OutOfCreditsHoldsThePlayerAndMakesTheComputerWait) {
    for (uint8_t houseId : {0, 1}) {
        StructureFixture_Reset();
        Structure *s = StructureFixture_Place(STRUCTURE_LIGHT_FACTORY, houseId, 10, 10);
        ASSERT_TRUE(Structure_StartProduction(s, UNIT_QUAD));
        Pass();
        EXPECT_EQ(s->countdown, 48 * 256);
        EXPECT_EQ(s->o.flags.onHold, houseId == 0 ? 1u : 0u);
        // Enough for a step though not for the whole price of 200: production is paid step by
        // step.
        House_PoolGet(houseId)->credits = 100;
        Pass();
        EXPECT_EQ(s->countdown, houseId == 0 ? 48 * 256 : 48 * 256 - 95);
    }
}

TEST(StructureLoop, WorkStepsComeAtTheScaledInterval) {
    for (uint16_t speed = 0; speed <= 4; speed++) {
        StructureFixture_Reset();
        g_gameOptions.gameSpeed = speed;
        House_PoolGet(0)->credits = 5000;
        Structure *s = StructureFixture_Place(STRUCTURE_LIGHT_FACTORY, 0, 10, 10);
        ASSERT_TRUE(Structure_StartProduction(s, UNIT_QUAD));
        // Does one step and starts a fresh interval at the current time, so the ticks counted
        // below begin from a known point.
        Pass();
        // Read after the game speed is set, because the scaling depends on it.
        uint16_t interval = Speed_Scale(30, 15, 60, true);
        uint16_t after = s->countdown;
        // Runs to one tick short of the interval; the single tick after the loop must be the one
        // that triggers the step.
        for (uint16_t t = 1; t < interval; t++) {
            g_timerGame++;
            Structure_UpdateAll();
        }
        EXPECT_EQ(s->countdown, after) << "speed " << speed;
        g_timerGame++;
        Structure_UpdateAll();
        EXPECT_EQ(s->countdown, after - 256) << "speed " << speed;
    }
    // The comma makes sure the speed is set before the scaling runs. At speed 2 the base value of
    // 30 comes out unchanged.
    EXPECT_EQ((g_gameOptions.gameSpeed = 2, Speed_Scale(30, 15, 60, true)), 30);
}

// Each step uses 5 of the 100 upgrade points, so 19 passes leave the upgrade running and the 20th
// completes it.
TEST(StructureLoop, UpgradeTakesTwentyStepsAndKeepsTheHold) {
    StructureFixture_Reset();
    g_campaignId = 3;
    House *h = House_PoolGet(0);
    h->credits = 1000;
    Structure *s = StructureFixture_Place(STRUCTURE_HEAVY_FACTORY, 0, 10, 10);
    ASSERT_EQ(s->upgradePoints, 100);
    ASSERT_TRUE(Structure_SetUpgrading(s, 1, nullptr));
    for (int i = 0; i < 19; i++) Pass();
    EXPECT_TRUE(s->o.flags.upgrading);
    EXPECT_EQ(s->upgradeLevel, 0);
    Pass();
    EXPECT_FALSE(s->o.flags.upgrading);
    // Finishing an upgrade does not release the factory, so production stays paused until
    // something clears the hold.
    EXPECT_TRUE(s->o.flags.onHold);
    EXPECT_EQ(s->upgradeLevel, 1);
    // Each step costs a fortieth of the factory's price of 600, so 15 credits, and 20 steps come
    // to 300, half the price.
    EXPECT_EQ(h->credits, 1000 - 20 * (600 / 40));

    // Running dry stops the upgrade and keeps the hold.
    s->upgradePoints = 100;
    Structure_SetUpgrading(s, 1, nullptr);
    // Less than the 15 credits one step costs.
    h->credits = 10;
    Pass();
    EXPECT_FALSE(s->o.flags.upgrading);
    EXPECT_TRUE(s->o.flags.onHold);
}

// For house 2 level 2 is skipped, both when the structure is created this late in the campaign and
// when an upgrade completes.
TEST(StructureLoop, AHouseTwoHeavyFactoryEndsAtLevelThree) {
    StructureFixture_Reset();
    g_campaignId = 6;
    Structure *s = StructureFixture_Place(STRUCTURE_HEAVY_FACTORY, 2, 10, 10);
    EXPECT_EQ(s->upgradeLevel, 3);
    EXPECT_EQ(s->upgradePoints, 0);
    EXPECT_FALSE(Structure_CanUpgrade(s));

    // The upgrade from level 1 goes straight to 3.
    s->upgradeLevel = 1;
    // Exactly one step's worth of points, so a single pass completes the upgrade.
    s->upgradePoints = 5;
    s->o.flags.upgrading = 1;
    House_PoolGet(2)->credits = 100;
    Pass();
    EXPECT_EQ(s->upgradeLevel, 3);
    EXPECT_EQ(s->upgradePoints, 0);
}

// One pass per case, so price and after describe a single repair step. The price does not shrink
// with the health gained: 3 points for the early computer and 2 points up to the cap both cost the
// full 3 credits.
TEST(StructureLoop, RepairPricesAndAmounts) {
    struct Case {
        const char *what;
        uint8_t enhanced, type, houseId;
        uint16_t campaign, hitpoints;
        int price, after;
    };
    const Case cases[] = {
        {"enhanced windtrap", 1, STRUCTURE_WINDTRAP, 0, 0, 100, 3, 105},
        {"classic windtrap", 0, STRUCTURE_WINDTRAP, 0, 0, 100, 2, 105},
        {"classic palace is free", 0, STRUCTURE_PALACE, 0, 0, 500, 0, 505},
        {"enhanced palace", 1, STRUCTURE_PALACE, 0, 0, 500, 1, 505},
        {"computer early in the campaign", 1, STRUCTURE_WINDTRAP, 1, 2, 100, 3, 103},
        {"computer later", 1, STRUCTURE_WINDTRAP, 1, 3, 100, 3, 105},
        {"capped at full health", 1, STRUCTURE_WINDTRAP, 0, 0, 198, 3, 200},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        g_enhancedRules = c.enhanced;
        g_campaignId = c.campaign;
        House *h = House_PoolGet(c.houseId);
        h->credits = 1000;
        Structure *s = StructureFixture_Place(c.type, c.houseId, 10, 10);
        s->o.hitpoints = c.hitpoints;
        ASSERT_TRUE(Structure_SetRepairing(s, 1, nullptr)) << c.what;
        Pass();
        EXPECT_EQ(1000 - h->credits, c.price) << c.what;
        EXPECT_EQ(s->o.hitpoints, c.after) << c.what;
        // Reaching full health ends the repair and releases the hold, unlike a finished upgrade,
        // which keeps it.
        bool full = c.after == g_structureTypeInfo[c.type].o.hitpoints;
        EXPECT_EQ(s->o.flags.repairing, full ? 0u : 1u) << c.what;
        EXPECT_EQ(s->o.flags.onHold, full ? 0u : 1u) << c.what;
    }

    // After this reset the house has no credits, so the step cannot be paid: the repair is
    // dropped, no health is gained and the hold stays.
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, 0, 10, 10);
    s->o.hitpoints = 100;
    Structure_SetRepairing(s, 1, nullptr);
    Pass();
    EXPECT_FALSE(s->o.flags.repairing);
    EXPECT_TRUE(s->o.flags.onHold);
    EXPECT_EQ(s->o.hitpoints, 100);
}

// The campaign step counts from 0, so value 2 is the third step and value 1 must leave the
// structure alone.
TEST(StructureLoop, DegradationWaitsForTheThirdStepAndStopsAtHalf) {
    for (uint16_t campaign : {1, 2}) {
        StructureFixture_Reset();
        g_campaignId = campaign;
        Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, 1, 10, 10);
        s->o.flags.degrades = 1;
        // Three points above half of the windtrap's 200, so three passes are enough to reach the
        // floor of 100.
        s->o.hitpoints = 103;
        Pass();
        EXPECT_EQ(s->o.hitpoints, campaign > 1 ? 103 - g_houseTypeInfo[1].degradeDamage : 103);
        Pass();
        Pass();
        EXPECT_EQ(s->o.hitpoints, campaign > 1 ? 100 : 103);
    }
}

// The cap is full health scaled by output over usage and kept between half and full: 50 / 100
// gives 100, 0 / 100 is raised to 100, and 300 / 100 stays at 200. No usage gives full health
// without dividing. A structure above its cap loses one point per call.
TEST(StructureLoop, PowerCap) {
    struct Case {
        uint16_t output, usage, cap;
        int damage;
    };
    const Case cases[] = {
        {0, 0, 200, 0},
        {50, 100, 100, 1},
        {0, 100, 100, 1},
        {300, 100, 200, 0},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, 1, 10, 10);
        House *h = House_PoolGet(1);
        h->powerOutput = c.output;
        h->powerUsage = c.usage;
        Structure_ApplyPowerBalance(1);
        EXPECT_EQ(s->hitpointCap, c.cap);
        EXPECT_EQ(s->o.hitpoints, 200 - c.damage);
        // None while the destruction script runs.
        s->o.script.variables[0] = 1;
        Structure_ApplyPowerBalance(1);
        EXPECT_EQ(s->o.hitpoints, 200 - c.damage);
    }
}

// When the product is ready, a computer's yard places it at once on the tile its rebuild slot
// names. Either way the yard ends idle and unlinked.
TEST(StructureLoop, ComputerYardPlacesIntoItsRebuildSlot) {
    for (bool fits : {true, false}) {
        StructureFixture_Reset();
        House *h = House_PoolGet(1);
        h->credits = 5000;
        Structure *yard = StructureFixture_Place(STRUCTURE_CONSTRUCTION_YARD, 1, 10, 10);
        // Row 63 is the last one, so a windtrap two tiles high does not fit there.
        h->rebuildSlots[0] = RebuildSlot{STRUCTURE_WINDTRAP, fits ? WorldFixture_Tile(20, 20) : WorldFixture_Tile(20, 63)};
        ASSERT_TRUE(Structure_StartProduction(yard, STRUCTURE_WINDTRAP));
        // Saved now because the yard's link is cleared during the pass, whether or not the product
        // fits.
        uint8_t built = yard->o.linkedIndex;
        // Leaves less than one step of work, so the next pass both completes and places the
        // windtrap.
        yard->countdown = 1;
        uint16_t before = h->credits;
        Pass();
        EXPECT_EQ(yard->o.linkedIndex, 0xFF);
        EXPECT_EQ(yard->state, 0);
        Structure *w = Structure_PoolGet(built);
        if (fits) {
            EXPECT_TRUE(w->o.flags.used);
            EXPECT_FALSE(w->o.flags.isNotOnMap);
            // Emptied after use so that the yard does not build the same windtrap again; in the
            // failing case the entry is kept.
            EXPECT_EQ(h->rebuildSlots[0].type, 0);
            EXPECT_EQ(h->rebuildSlots[0].packedTile, 0);
        } else {
            EXPECT_FALSE(w->o.flags.used);
            EXPECT_EQ(h->credits, before - 2 + 300);   // the last step at rate 95, then the refund
            EXPECT_EQ(h->rebuildSlots[0].type, STRUCTURE_WINDTRAP);
        }
    }
}
