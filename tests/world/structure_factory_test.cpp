/*
 * Checks what a structure may produce and how production starts, is refused, is cancelled and is
 * paid back. Each test resets the world, then writes the deciding state straight into globals and
 * pool records: campaign step, owned types, upgrade level and points, starport stock.
 * Structure_GetBuildableTypes answers with a bit mask and also leaves a mark for each product in
 * the shared type tables, so several checks read g_unitTypeInfo after the call.
 * Structure_StartProduction takes either a concrete type or one of two modes, choose and window,
 * and the window's answer is scripted through g_fixtureFactoryAnswer and g_factoryItems.
 */
#include "frame/game.h"
#include "gui/factory.h"
#include "gui/tiles.h"
#include "tools/gamescreen_fixture.h"
#include "tools/structure_fixture.h"
#include "world/house.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <set>

// Makes a structure with tile 0xFFFF, which keeps it off the map and so free of placement rules.
// Level and points are written after Structure_New because creation can choose a level of its own,
// and these values must replace it.
static Structure *Unplaced(uint8_t type, uint8_t houseId, uint8_t level = 0, uint8_t points = 0)
{
    Structure *s = Structure_New(0xFFFF, type, houseId, 0xFFFF);
    s->upgradeLevel = level;
    s->upgradePoints = points;
    return s;
}

// Turns a type number into its place in a buildable or owned mask. The shift is unsigned so that
// bit 31 is valid; n has to stay within 0 to 31.
static uint32_t Bit(int n)
{
    return 1u << n;
}

TEST(StructureFactory, BuildableTypes) {
    StructureFixture_Reset();
    g_playerHouseId = 0;

    // A creator house 2 gets the raider variant; a level too low with an
    // upgrade to buy marks the type for after the upgrade.
    Structure *light = Unplaced(STRUCTURE_LIGHT_FACTORY, 1, 0, 100);
    // At level 0 the quad is missing from the mask, while the 100 upgrade points make the same
    // call mark it 0xFF in the type table.
    EXPECT_EQ(Structure_GetBuildableTypes(light), Bit(UNIT_TRIKE));
    EXPECT_EQ(g_unitTypeInfo[UNIT_QUAD].o.available, 0xFF);
    // The variant follows creatorHouseId, not the current owner: the factory still belongs to
    // house 1 here.
    light->creatorHouseId = 2;
    EXPECT_EQ(Structure_GetBuildableTypes(light), Bit(UNIT_RAIDER_TRIKE));
    light->upgradePoints = 0;
    // Called for its side effect alone. With no points left there is no upgrade to wait for, so
    // the quad's mark must fall from 0xFF back to 0 and not linger from the earlier call.
    Structure_GetBuildableTypes(light);
    EXPECT_EQ(g_unitTypeInfo[UNIT_QUAD].o.available, 0);

    // The siege tank needs one level less for house 2.
    Structure *heavy1 = Unplaced(STRUCTURE_HEAVY_FACTORY, 1, 2);
    Structure *heavy2 = Unplaced(STRUCTURE_HEAVY_FACTORY, 2, 2);
    // Owning every type rules out prerequisites as the cause, so the two factories, both at level
    // 2, differ by house alone.
    House_PoolGet(1)->ownedTypes = House_PoolGet(2)->ownedTypes = 0xFFFFFFFF;
    EXPECT_FALSE(Structure_GetBuildableTypes(heavy1) & Bit(UNIT_SIEGE_TANK));
    EXPECT_TRUE(Structure_GetBuildableTypes(heavy2) & Bit(UNIT_SIEGE_TANK));

    // A computer's yard skips the prerequisites; the player's does not.
    g_campaignId = 5;
    // With just a yard owned, the windtrap is on offer but the light factory lacks its
    // prerequisites. Step 5 and the player's level 3 yard make sure that neither campaign nor
    // level is what holds it back.
    House_PoolGet(0)->ownedTypes = Bit(STRUCTURE_CONSTRUCTION_YARD);
    House_PoolGet(1)->ownedTypes = Bit(STRUCTURE_CONSTRUCTION_YARD);
    uint32_t player = Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 0, 3));
    uint32_t computer = Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 1));
    EXPECT_TRUE(player & Bit(STRUCTURE_WINDTRAP));
    EXPECT_FALSE(player & Bit(STRUCTURE_LIGHT_FACTORY));
    EXPECT_TRUE(computer & Bit(STRUCTURE_LIGHT_FACTORY));

    // WOR for house 0 from step 1 without the barracks.
    House_PoolGet(0)->ownedTypes = Bit(STRUCTURE_CONSTRUCTION_YARD) | Bit(STRUCTURE_WINDTRAP) | Bit(STRUCTURE_OUTPOST);
    g_campaignId = 1;
    EXPECT_TRUE(Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 0, 3)) & Bit(STRUCTURE_WOR));
    g_campaignId = 0;
    // Same house, level and owned types as the check above; the campaign step alone takes WOR off
    // the list.
    EXPECT_FALSE(Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 0, 3)) & Bit(STRUCTURE_WOR));
    // The light factory for houses other than 0 from step 1.
    EXPECT_FALSE(Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 1)) & Bit(STRUCTURE_LIGHT_FACTORY));
    g_campaignId = 1;
    EXPECT_TRUE(Structure_GetBuildableTypes(Unplaced(STRUCTURE_CONSTRUCTION_YARD, 1)) & Bit(STRUCTURE_LIGHT_FACTORY));

    // A starport reports every bit set whatever the house owns, since its real limit is the stock.
    // A structure that makes nothing and a null pointer both give an empty mask.
    EXPECT_EQ(Structure_GetBuildableTypes(Unplaced(STRUCTURE_STARPORT, 1)), 0xFFFFFFFFu);
    EXPECT_EQ(Structure_GetBuildableTypes(Unplaced(STRUCTURE_WINDTRAP, 1)), 0u);
    EXPECT_EQ(Structure_GetBuildableTypes(nullptr), 0u);
}

TEST(StructureFactory, CanUpgrade) {
    struct Case {
        const char *what;
        uint8_t type, houseId, level;
        uint16_t campaign;
        uint32_t owned;
        bool expected;
    };
    // Read from the type table so that the last case follows the turret's prerequisites if they
    // change.
    const uint32_t rTurretNeeds = g_structureTypeInfo[STRUCTURE_ROCKET_TURRET].o.prerequisites;
    const Case cases[] = {
        {"level 3 has no next level", STRUCTURE_HEAVY_FACTORY, 1, 3, 9, 0, false},
        {"heavy factory level 0 from its step", STRUCTURE_HEAVY_FACTORY, 1, 0, 3, 0, true},
        {"heavy factory level 0 before its step", STRUCTURE_HEAVY_FACTORY, 1, 0, 2, 0, false},
        {"house 0 hi-tech never", STRUCTURE_HIGH_TECH, 0, 0, 9, 0, false},
        {"house 0 WOR at level 0 after step 3", STRUCTURE_WOR, 0, 0, 4, 0, true},
        {"house 2 heavy factory level 1 before step 6", STRUCTURE_HEAVY_FACTORY, 2, 1, 5, 0, false},
        {"house 1 heavy factory level 1 at step 5", STRUCTURE_HEAVY_FACTORY, 1, 1, 5, 0, true},
        {"level 1 yard without the rocket turret's needs", STRUCTURE_CONSTRUCTION_YARD, 1, 1, 6, 0, false},
        {"level 1 yard with them", STRUCTURE_CONSTRUCTION_YARD, 1, 1, 6, rTurretNeeds, true},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        g_campaignId = c.campaign;
        House_PoolGet(c.houseId)->ownedTypes = c.owned;
        // Takes a bare pool record instead of calling Structure_New, so nothing but the case's own
        // house and level, written below, feeds the answer.
        Structure *s = Structure_PoolAllocate(0xFFFF, c.type);
        s->o.houseId = c.houseId;
        s->upgradeLevel = c.level;
        EXPECT_EQ(Structure_CanUpgrade(s), c.expected) << c.what;
    }
}

// Follows one product from start to refund, then the ways a start is refused. The state is 0 when
// idle and 1 while working.
TEST(StructureFactory, StartChooseAndCancel) {
    StructureFixture_Reset();
    House *h = House_PoolGet(0);
    h->credits = 1000;
    Structure *s = Unplaced(STRUCTURE_LIGHT_FACTORY, 0, 1);
    EXPECT_EQ(s->objectType, UNIT_QUAD);    // the lowest offered type for house 0
    // For an ordinary factory, choosing begins no work and reports false; the starport test below
    // expects true for the same mode.
    EXPECT_FALSE(Structure_StartProduction(s, PRODUCTION_CHOOSE));

    ASSERT_TRUE(Structure_StartProduction(s, UNIT_QUAD));
    EXPECT_EQ(s->state, 1);
    Unit *u = Structure_LinkedUnit(s);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->o.type, UNIT_QUAD);
    // A quad starts at 48 * 256, so this is the halfway point, set by hand without any work step
    // being charged. Cancelling pays back the unfinished share of the price of 200: 24 / 48 * 200
    // = 100, on top of the untouched 1000.
    s->countdown = 24 * 256;
    Structure_CancelProduction(s);
    EXPECT_EQ(h->credits, 1000 + 100);
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    // The pointer refers to a pool record, so it can still be read after the cancel to see that
    // the unit was released.
    EXPECT_FALSE(u->o.flags.used);

    // A product that cannot be made leaves the factory idle.
    h->unitCountMax = 0;
    // Set by hand so that the idle state checked below is due to the refused start and not to the
    // cancel before it.
    s->state = 0;
    EXPECT_FALSE(Structure_StartProduction(s, UNIT_QUAD));
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    EXPECT_EQ(s->state, 0);

    // A type that is valid elsewhere is still refused when the structure is no factory.
    EXPECT_FALSE(Structure_StartProduction(Unplaced(STRUCTURE_WINDTRAP, 0), UNIT_QUAD));
    EXPECT_FALSE(Structure_StartProduction(nullptr, UNIT_QUAD));
}

// The offer for a type is the smaller of its stock and the units that could really be allocated: 5
// quads in stock but 2 usable slots give 2. Finding this out must leave the unit list as it was.
TEST(StructureFactory, StarportOfferCountsWhatCouldBeReserved) {
    StructureFixture_Reset();
    Structure *port = Unplaced(STRUCTURE_STARPORT, 0);
    g_loadInProgress = 1;
    // Every record but 0, 100 and 101: two of the quad's slots stay free.
    for (uint16_t i = 1; i < 100; i++) ASSERT_NE(Unit_PoolAllocate(i, UNIT_TANK, 1), nullptr);
    g_loadInProgress = 0;
    // Copies the pointers in order, so the comparison after the call would notice an added, lost
    // or moved unit.
    std::vector<Unit *> before(g_unitList, g_unitList + g_unitCount);

    g_starportStock[UNIT_QUAD] = 5;
    // Stock -1 and stock 0 are different: -1 shows up as 0xFF in the type table, 0 as 0.
    g_starportStock[UNIT_TRIKE] = -1;
    g_starportStock[UNIT_TANK] = 0;
    EXPECT_TRUE(Structure_StartProduction(port, PRODUCTION_CHOOSE));
    EXPECT_EQ(port->objectType, 0xFFFE);
    EXPECT_EQ(g_unitTypeInfo[UNIT_QUAD].o.available, 2);
    EXPECT_EQ(g_unitTypeInfo[UNIT_TRIKE].o.available, 0xFF);
    EXPECT_EQ(g_unitTypeInfo[UNIT_TANK].o.available, 0);
    EXPECT_EQ(std::vector<Unit *>(g_unitList, g_unitList + g_unitCount), before);

    // With the quad's slots full not a single one can be reserved.
    g_loadInProgress = 1;
    // Record 0 is still unused after this, but it does not serve a quad, so the offer drops to
    // none.
    Unit_PoolAllocate(100, UNIT_TANK, 1);
    Unit_PoolAllocate(101, UNIT_TANK, 1);
    g_loadInProgress = 0;
    Structure_StartProduction(port, PRODUCTION_CHOOSE);
    // The stock is still 5, yet the mark is the same 0xFF that a stock of -1 gives.
    EXPECT_EQ(g_unitTypeInfo[UNIT_QUAD].o.available, 0xFF);
}

// An order becomes a chain of units held off the map: the house stores the first index and each
// unit's linkedIndex names the next. The house field uses 0xFFFF for no order, while the 8-bit
// link uses 0xFF for the end of the chain.
TEST(StructureFactory, StarportOrdersChainUnitsAndSellOut) {
    GameScreenFiles files;   // leaving the window repaints the game screen
    files.AddTileFiles();    // and reloads the tile set
    StructureFixture_Reset();
    House *h = House_PoolGet(0);
    Structure *port = Unplaced(STRUCTURE_STARPORT, 0);
    g_starportStock[UNIT_QUAD] = 2;
    // Two quads ordered at 180 each. The scripted answer 1 makes the window return as if this
    // order had been confirmed.
    g_factoryItems[0] = FactoryItem{UNIT_QUAD, 2, 180, 0, &g_unitTypeInfo[UNIT_QUAD].o};
    g_fixtureFactoryAnswer = 1;
    EXPECT_TRUE(Structure_StartProduction(port, PRODUCTION_WINDOW));
    // Selling the last 2 of 2 leaves -1 and not 0, which keeps sold out apart from a stock of 0.
    EXPECT_EQ(g_starportStock[UNIT_QUAD], -1);
    // The count is cleared once handled, so that opening the window again does not repeat the
    // order.
    EXPECT_EQ(g_factoryItems[0].ordered, 0);
    EXPECT_EQ(g_starportOrderStructure, port->o.index);
    EXPECT_EQ(h->starportCountdown, g_houseTypeInfo[0].starportDelay);
    ASSERT_NE(h->starportOrderHead, 0xFFFF);
    Unit *head = Unit_PoolGet(h->starportOrderHead);
    ASSERT_NE(head->o.linkedIndex, 0xFF);
    Unit *second = Unit_PoolGet(head->o.linkedIndex);
    EXPECT_EQ(second->o.type, UNIT_QUAD);
    EXPECT_EQ(second->o.linkedIndex, 0xFF);
    EXPECT_TRUE(second->o.flags.isNotOnMap);

    // A unit that cannot be made gives the price back.
    g_loadInProgress = 1;
    // The results go unchecked, since some of these records already hold the ordered quads; what
    // matters is that no record from 1 up stays free.
    for (uint16_t i = 1; i < UNIT_POOL_SIZE; i++) Unit_PoolAllocate(i, UNIT_TANK, 1);
    g_loadInProgress = 0;
    g_factoryItems[0].ordered = 1;
    uint16_t credits = h->credits;
    // The call still reports true although no unit was made. The price counts as paid by the time
    // the window closes, and the scripted window charges nothing, so the refund shows as a plain
    // gain of 180.
    EXPECT_TRUE(Structure_StartProduction(port, PRODUCTION_WINDOW));
    EXPECT_EQ(h->credits, credits + 180);
}

// Answer 0 leaves without starting anything, 2 starts the upgrade, and 1 builds what the item list
// holds. Only the last reports true, so a false result does not mean that nothing changed.
TEST(StructureFactory, WindowAnswers) {
    GameScreenFiles files;   // leaving the window repaints the game screen
    files.AddTileFiles();    // and reloads the tile set
    StructureFixture_Reset();
    g_campaignId = 3;
    Structure *s = Unplaced(STRUCTURE_HEAVY_FACTORY, 0);
    House_PoolGet(0)->ownedTypes = 0xFFFFFFFF;
    // The points put an upgrade on offer; without them answer 2 would have nothing to start.
    s->upgradePoints = 100;
    g_fixtureFactoryAnswer = 0;
    EXPECT_FALSE(Structure_StartProduction(s, PRODUCTION_WINDOW));
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    g_fixtureFactoryAnswer = 2;
    EXPECT_FALSE(Structure_StartProduction(s, PRODUCTION_WINDOW));
    EXPECT_TRUE(s->o.flags.upgrading);
    // Ends the upgrade by hand so that answer 1 is tried on a factory that is not upgrading.
    s->o.flags.upgrading = 0;
    g_fixtureFactoryAnswer = 1;
    g_factoryItems[0] = FactoryItem{UNIT_TANK, 1, 300, 0, &g_unitTypeInfo[UNIT_TANK].o};
    EXPECT_TRUE(Structure_StartProduction(s, PRODUCTION_WINDOW));
    EXPECT_EQ(s->objectType, UNIT_TANK);
    ASSERT_NE(Structure_LinkedUnit(s), nullptr);
    EXPECT_EQ(Structure_LinkedUnit(s)->o.type, UNIT_TANK);
}

// A screen run inside the window may have reused the tile set's memory:
// leaving the window loads the tile set again.
TEST(StructureFactory, LeavingTheWindowReloadsTheTileSet) {
    GameScreenFiles files;
    files.AddTileFiles();   // its group map: entry k of group g is 100 * g + k
    StructureFixture_Reset();
    Structure *s = Unplaced(STRUCTURE_HEAVY_FACTORY, 0);
    // Drops the loaded tile ids first, so the values below can come only from a reload on the way
    // out, even though the window was left with nothing chosen.
    Sprites_InvalidateIcons();
    g_fixtureFactoryAnswer = 0;
    EXPECT_FALSE(Structure_StartProduction(s, PRODUCTION_WINDOW));
    // By the fixture's rule 900 is entry 0 of group 9, and 802 below is entry 2 of group 8.
    EXPECT_EQ(g_tileIdTerrainBase, 900);
    EXPECT_EQ(g_tileIdSlab, 802);
}

// A unit factory picks at random among its offers, while a yard works through the house's rebuild
// slots.
TEST(StructureFactory, ChooseNextBuild) {
    StructureFixture_Reset();
    House_PoolGet(1)->ownedTypes = 0xFFFFFFFF;
    Structure *heavy = Unplaced(STRUCTURE_HEAVY_FACTORY, 1, 3);
    // The harvester is on offer here, so the upper limit of 15 below tests the choice and not the
    // offer.
    ASSERT_TRUE(Structure_GetBuildableTypes(heavy) & Bit(UNIT_HARVESTER));
    std::set<int16_t> seen;
    for (uint32_t seed = 1; seed < 200; seed++) {
        // Seeding from the loop counter makes each run repeat the same picks, so the count of
        // distinct types cannot vary.
        Random_SeedShift(seed);
        int16_t t = Structure_ChooseNextBuild(heavy);
        ASSERT_GE(t, 0);
        EXPECT_LE(t, 15);
        seen.insert(t);
    }
    EXPECT_GE(seen.size(), 2u);

    g_campaignId = 5;
    Structure *yard = Unplaced(STRUCTURE_CONSTRUCTION_YARD, 1);
    House *h = House_PoolGet(1);
    // With no slot filled there is nothing to rebuild, and -1 says so.
    EXPECT_EQ(Structure_ChooseNextBuild(yard), -1);
    h->rebuildSlots[1] = RebuildSlot{STRUCTURE_ROCKET_TURRET, 100};   // above 15: never rebuilt
    h->rebuildSlots[2] = RebuildSlot{STRUCTURE_WINDTRAP, 200};
    h->rebuildSlots[3] = RebuildSlot{STRUCTURE_REFINERY, 300};
    // The empty slot 0 does not end the search and the turret in slot 1 is passed over; the
    // windtrap wins over the refinery because its slot comes first.
    EXPECT_EQ(Structure_ChooseNextBuild(yard), STRUCTURE_WINDTRAP);
}

// For both switches 1 turns on and 0 turns off, and for repairs -1 toggles. The result tells
// whether anything changed, and the hold flag follows along because production pauses during the
// work.
TEST(StructureFactory, Switches) {
    StructureFixture_Reset();
    Structure *s = Unplaced(STRUCTURE_WINDTRAP, 0);
    EXPECT_FALSE(Structure_SetRepairing(s, 1, nullptr));     // full health
    s->o.hitpoints = 50;
    EXPECT_TRUE(Structure_SetRepairing(s, -1, nullptr));
    EXPECT_TRUE(s->o.flags.repairing && s->o.flags.onHold);
    EXPECT_TRUE(Structure_SetRepairing(s, -1, nullptr));
    EXPECT_FALSE(s->o.flags.repairing || s->o.flags.onHold);

    EXPECT_FALSE(Structure_SetUpgrading(s, 1, nullptr));     // no upgrade on offer
    s->upgradePoints = 100;
    EXPECT_TRUE(Structure_SetUpgrading(s, 1, nullptr));
    EXPECT_FALSE(Structure_SetRepairing(s, 1, nullptr));     // upgrading, enhanced rules
    g_enhancedRules = 0;
    // Under the classic rules the running upgrade no longer blocks a repair.
    EXPECT_TRUE(Structure_SetRepairing(s, 1, nullptr));
    EXPECT_TRUE(Structure_SetUpgrading(s, 0, nullptr));
    EXPECT_FALSE(s->o.flags.upgrading || s->o.flags.onHold);
    // Already off, so a second switch off changes nothing and reports false.
    EXPECT_FALSE(Structure_SetUpgrading(s, 0, nullptr));
}
