/*
 * Checks the fixed-size pools of units, structures, houses and teams: which slot an allocation
 * gets, when it is refused, what freeing leaves behind and in which order a walk returns the
 * records. A walk carries its filter and its position in a PoolFilter, and the find functions
 * advance that position as they go. Units are counted both globally and in their house, so the
 * unit tests allocate a house first. The relist functions rebuild the walk order from the used
 * flags. g_loadInProgress and g_enhancedRules are globals that change the results, so the tests
 * set them back after use.
 */
#include "frame/game.h"
#include "tests/world/fresh_world.h"
#include "world/house.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <vector>

using UnitPool = FreshWorld;
using StructurePool = FreshWorld;
using HousePool = FreshWorld;
using TeamPool = FreshWorld;

// 0xFF and 0xFFFF switch off the house and type tests, and position 0xFFFF stands before the first
// record, so the next find starts at 0.
static PoolFilter Any() { return PoolFilter{0xFF, 0xFFFF, 0xFFFF}; }

// Takes the filter by value: finding moves f.position, and the caller's copy stays usable for
// another walk.
static std::vector<int> UnitWalk(PoolFilter f)
{
    std::vector<int> seen;
    for (Unit *u = Unit_PoolFindNext(&f); u != nullptr; u = Unit_PoolFindNext(&f)) seen.push_back(u->o.index);
    return seen;
}

static std::vector<int> StructureWalk(PoolFilter f)
{
    std::vector<int> seen;
    for (Structure *s = Structure_PoolFindNext(&f); s != nullptr; s = Structure_PoolFindNext(&f)) seen.push_back(s->o.index);
    return seen;
}

// Must be called once per house after the pool is cleared, since a second allocation of the same
// id returns nullptr and the cap is written straight through the result.
static House *MakeHouse(uint8_t id, uint16_t cap = 50)
{
    House *h = House_PoolAllocate(id);
    h->unitCountMax = cap;
    return h;
}

TEST_F(UnitPool, SlotRangesAndCaps) {
    struct Case { uint8_t type; bool atCap; bool loading; int slot; };
    // A slot of -1 stands for a refusal; otherwise it is the lowest slot of the range for that
    // type, which is what an empty pool hands out.
    const Case cases[] = {
        {UNIT_TANK, false, false, 22},
        {UNIT_TANK, true, false, -1},          // ground units respect the cap
        {UNIT_TANK, true, true, 22},           // not while a load is in progress
        {UNIT_SABOTEUR, false, false, 20},
        {UNIT_SABOTEUR, true, false, -1},
        {UNIT_CARRYALL, true, false, 0},       // winged
        {UNIT_THOPTER, true, false, 0},
        {UNIT_ROCKET, true, false, 12},        // projectiles are winged too
        {UNIT_FRIGATE, true, false, 11},
        {UNIT_SANDWORM, true, false, 16},      // slither
    };
    for (const Case &c : cases) {
        House_PoolClear();
        Unit_PoolClear();
        House *h = MakeHouse(HOUSE_CALDARIS, 10);
        // The count is set by hand while the unit pool stays empty, so a refusal can only come
        // from the cap and not from a lack of slots.
        h->unitCount = c.atCap ? 10 : 9;
        g_loadInProgress = c.loading ? 1 : 0;
        Unit *u = Unit_PoolAllocate(0xFFFF, c.type, HOUSE_CALDARIS);
        if (c.slot < 0) {
            EXPECT_EQ(u, nullptr) << int(c.type);
            EXPECT_EQ(h->unitCount, 10);
        } else {
            ASSERT_NE(u, nullptr) << int(c.type);
            EXPECT_EQ(u->o.index, c.slot) << int(c.type);
            // Winged units at the cap go from 10 to 11: they skip the limit but are still counted.
            EXPECT_EQ(h->unitCount, (c.atCap ? 10 : 9) + 1);
        }
    }
    g_loadInProgress = 0;
}

TEST_F(UnitPool, FullRangeFailsWhileOtherSlotsAreFree) {
    MakeHouse(HOUSE_BREVANOTH);
    for (int i = 0; i <= 10; i++) {
        // For units an index of 0 asks for a free slot just as 0xFFFF does, so the passes get
        // slots 0 to 10 in turn.
        Unit *u = Unit_PoolAllocate(0, UNIT_CARRYALL, HOUSE_BREVANOTH);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->o.index, i);
    }
    // Carryalls and thopters share slots 0 to 10, so the full range refuses both, while frigates
    // start at 11 and tanks at 22 and still fit.
    EXPECT_EQ(Unit_PoolAllocate(0, UNIT_CARRYALL, HOUSE_BREVANOTH), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(0, UNIT_THOPTER, HOUSE_BREVANOTH), nullptr);
    EXPECT_NE(Unit_PoolAllocate(0, UNIT_FRIGATE, HOUSE_BREVANOTH), nullptr);
    EXPECT_NE(Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH), nullptr);
}

TEST_F(UnitPool, GivenIndicesAndOutOfRangeRequests) {
    MakeHouse(HOUSE_VINTA);
    Unit *u = Unit_PoolAllocate(5, UNIT_TANK, HOUSE_VINTA);     // the slot range is not consulted
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->o.index, 5);
    EXPECT_EQ(Unit_PoolAllocate(5, UNIT_TANK, HOUSE_VINTA), nullptr);
    // 101 is the last unit slot; 102 and 150 lie past the end.
    EXPECT_EQ(Unit_PoolAllocate(101, UNIT_TANK, HOUSE_VINTA)->o.index, 101);
    EXPECT_EQ(Unit_PoolAllocate(102, UNIT_TANK, HOUSE_VINTA), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(150, UNIT_TANK, HOUSE_VINTA), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(0xFFFF, UNIT_MAX, HOUSE_VINTA), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(0xFFFF, 0xFF, HOUSE_VINTA), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(0xFFFF, UNIT_TANK, 6), nullptr);
    EXPECT_EQ(Unit_PoolAllocate(0xFFFF, UNIT_TANK, 0xFF), nullptr);
    // Only slots 5 and 101 were given out, so the refused requests have to leave both counts at 2.
    EXPECT_EQ(g_unitCount, 2);
    EXPECT_EQ(House_PoolGet(HOUSE_VINTA)->unitCount, 2);
}

TEST_F(UnitPool, AllocationInitialisesTheRecord) {
    MakeHouse(HOUSE_SULARI);
    Unit *worm = Unit_PoolAllocate(0, UNIT_SANDWORM, HOUSE_SULARI);
    // Leaves traces in the record before it is freed, because the next sandworm gets the same slot
    // and must not inherit them.
    worm->o.hitpoints = 77;
    worm->moveTarget = 0x1234;
    worm->o.script.variables[2] = 9;
    Unit_PoolFree(worm);

    Unit *again = Unit_PoolAllocate(0, UNIT_SANDWORM, HOUSE_SULARI);
    ASSERT_EQ(again, worm);
    EXPECT_EQ(again->o.index, 16);
    EXPECT_EQ(again->o.type, UNIT_SANDWORM);
    EXPECT_EQ(again->o.linkedIndex, 0xFF);
    EXPECT_EQ(Object_FlagsToWord(again->o.flags), 0x10003u);      // used, allocated, isUnit
    EXPECT_EQ(again->o.houseId, HOUSE_SULARI);
    EXPECT_EQ(again->o.hitpoints, 0);
    EXPECT_EQ(again->moveTarget, 0);
    EXPECT_EQ(again->o.script.variables[2], 0);
    EXPECT_EQ(again->route[0], 0xFF);
    // The starting load depends on the type: 3 for a sandworm and 0 for a tank.
    EXPECT_EQ(again->load, 3);
    EXPECT_EQ(Unit_PoolAllocate(0, UNIT_TANK, HOUSE_SULARI)->load, 0);
}

TEST_F(UnitPool, FreeKeepsTheOrderAndReusesTheLowestSlot) {
    House *h = MakeHouse(HOUSE_BREVANOTH);
    Unit *units[5];
    for (Unit *&u : units) u = Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH);
    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{22, 23, 24, 25, 26}));

    units[2]->o.script.framePointer = 3;
    Unit_PoolFree(units[2]);
    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{22, 23, 25, 26}));
    EXPECT_EQ(h->unitCount, 4);
    EXPECT_EQ(Object_FlagsToWord(units[2]->o.flags), 0u);
    EXPECT_EQ(units[2]->o.script.program, g_unitScript);          // the script is reset
    EXPECT_EQ(units[2]->o.script.framePointer, 17);
    EXPECT_EQ(units[2]->o.script.stackPointer, 15);

    // The freed slot is the lowest free one; the new unit joins at the end.
    EXPECT_EQ(Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH)->o.index, 24);
    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{22, 23, 25, 26, 24}));

    // Freeing twice changes neither the list nor lets the count wrap.
    Unit_PoolFree(units[0]);
    // With the count forced to 0, a second decrement would wrap it to a huge value. The global
    // count goes 5, 4, 5, 4 and then stays.
    h->unitCount = 0;
    Unit_PoolFree(units[0]);
    EXPECT_EQ(g_unitCount, 4);
    EXPECT_EQ(h->unitCount, 0);
}

TEST_F(UnitPool, FilterTestsAndOffMapRecords) {
    MakeHouse(HOUSE_BREVANOTH);
    MakeHouse(HOUSE_CALDARIS);
    Unit *a = Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH);      // 22
    Unit *b = Unit_PoolAllocate(0xFFFF, UNIT_QUAD, HOUSE_BREVANOTH);      // 23
    Unit *c = Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_CALDARIS);       // 24
    Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH);                // 25
    (void)a;
    // Hides unit 23 from a walk; it appears again below while g_loadInProgress is set.
    b->o.flags.isNotOnMap = 1;

    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{22, 24, 25}));
    EXPECT_EQ(UnitWalk(PoolFilter{HOUSE_BREVANOTH, 0xFFFF, 0xFFFF}), (std::vector<int>{22, 25}));
    EXPECT_EQ(UnitWalk(PoolFilter{0xFF, UNIT_TANK, 0xFFFF}), (std::vector<int>{22, 24, 25}));
    g_loadInProgress = 1;
    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{22, 23, 24, 25}));
    g_loadInProgress = 0;

    // The house filter uses the house a deviated unit fights for.
    c->deviation = 120;
    c->deviatedHouse = HOUSE_BREVANOTH;
    EXPECT_EQ(UnitWalk(PoolFilter{HOUSE_BREVANOTH, 0xFFFF, 0xFFFF}), (std::vector<int>{22, 24, 25}));
    g_enhancedRules = 0;                       // without the enhanced rules house 2 deviates
    EXPECT_EQ(UnitWalk(PoolFilter{HOUSE_VINTA, 0xFFFF, 0xFFFF}), (std::vector<int>{24}));
    g_enhancedRules = 1;
    c->deviatedHouse = 9;                      // a damaged value falls back to the owner
    EXPECT_EQ(Unit_CurrentHouse(c), HOUSE_CALDARIS);
}

TEST_F(UnitPool, FilterAtOrPastTheEndStaysThere) {
    MakeHouse(HOUSE_BREVANOTH);
    Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH);
    Unit_PoolAllocate(0xFFFF, UNIT_TANK, HOUSE_BREVANOTH);
    // With two units the valid positions are 0 and 1, so 2 is already the end. A find there must
    // not move the position, or repeated calls would run on.
    for (uint16_t start : {2, 3, 500}) {
        PoolFilter f{0xFF, 0xFFFF, start};
        EXPECT_EQ(Unit_PoolFindNext(&f), nullptr);
        EXPECT_EQ(f.position, start);
    }
    // From 0xFFFF the calls move the position to 0, 1 and 2; it stops at 2, equal to the number of
    // units.
    PoolFilter f = Any();
    Unit_PoolFindNext(&f);
    EXPECT_EQ(f.position, 0);
    Unit_PoolFindNext(&f);
    EXPECT_EQ(Unit_PoolFindNext(&f), nullptr);
    EXPECT_EQ(f.position, 2);
}

TEST_F(UnitPool, RelistRebuildsInIndexOrderAndRecounts) {
    House *h0 = MakeHouse(HOUSE_BREVANOTH);
    House *h1 = MakeHouse(HOUSE_CALDARIS);
    Unit_PoolAllocate(40, UNIT_TANK, HOUSE_BREVANOTH);
    Unit_PoolAllocate(30, UNIT_TANK, HOUSE_CALDARIS);
    Unit_PoolAllocate(35, UNIT_TANK, HOUSE_BREVANOTH);
    // Setting the flag by hand puts the record neither in the walk list nor in the house count
    // until the relist picks it up.
    Unit_PoolGet(60)->o.flags.used = 1;        // a record read from a saved game
    Unit_PoolGet(60)->o.index = 60;
    Unit_PoolGet(60)->o.houseId = HOUSE_CALDARIS;
    Structure_PoolRelist();                    // zeroes the counts first
    EXPECT_EQ(h0->unitCount, 0);
    EXPECT_EQ(h1->unitCount, 0);
    // Has to follow the structure relist, which would otherwise wipe the fresh counts. Slots 35
    // and 40 give h0 two units, 30 and 60 give h1 two.
    Unit_PoolRelist();
    EXPECT_EQ(UnitWalk(Any()), (std::vector<int>{30, 35, 40, 60}));
    EXPECT_EQ(h0->unitCount, 2);
    EXPECT_EQ(h1->unitCount, 2);
}

TEST_F(StructurePool, FixedRecordsComeLastOnceUsed) {
    Structure *yard = Structure_PoolAllocate(0xFFFF, STRUCTURE_CONSTRUCTION_YARD);
    Structure *trap = Structure_PoolAllocate(0xFFFF, STRUCTURE_WINDTRAP);
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(yard->o.index, 0);
    EXPECT_EQ(trap->o.index, 1);
    EXPECT_EQ(StructureWalk(Any()), (std::vector<int>{0, 1}));

    Structure *slab = Structure_PoolAllocate(5, STRUCTURE_CONCRETE);     // the index asked for does not matter
    EXPECT_EQ(slab->o.index, 81);
    Structure *wall = Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL);
    EXPECT_EQ(wall->o.index, 79);
    Structure *slab4 = Structure_PoolAllocate(0xFFFF, STRUCTURE_CONCRETE4);
    EXPECT_EQ(slab4->o.index, 80);
    EXPECT_EQ(StructureWalk(Any()), (std::vector<int>{0, 1, 79, 80, 81}));

    // A second wall re-initialises the single record; a freed one is still walked.
    wall->o.hitpoints = 44;
    wall->o.houseId = 3;
    EXPECT_EQ(Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL), wall);
    EXPECT_EQ(wall->o.hitpoints, 0);
    EXPECT_EQ(wall->o.houseId, 0);
    Structure_PoolFree(wall);
    Structure_PoolFree(slab);
    EXPECT_EQ(Object_FlagsToWord(wall->o.flags), 0u);
    EXPECT_EQ(StructureWalk(Any()), (std::vector<int>{0, 1, 79, 80, 81}));

    // The filters apply to the fixed records too.
    slab4->o.houseId = 2;
    EXPECT_EQ(StructureWalk(PoolFilter{2, 0xFFFF, 0xFFFF}), (std::vector<int>{80}));
    EXPECT_EQ(StructureWalk(PoolFilter{0xFF, STRUCTURE_WINDTRAP, 0xFFFF}), (std::vector<int>{1}));
    PoolFilter f{0xFF, 0xFFFF, 5};             // count 2 + 3 fixed positions
    EXPECT_EQ(Structure_PoolFindNext(&f), nullptr);
    EXPECT_EQ(f.position, 5);
}

TEST_F(StructurePool, AllocationRulesAndFree) {
    Structure *s = Structure_PoolAllocate(10, STRUCTURE_TURRET);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->o.index, 10);
    EXPECT_EQ(s->o.type, STRUCTURE_TURRET);
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    EXPECT_EQ(Object_FlagsToWord(s->o.flags), 0x3u);
    EXPECT_EQ(Structure_PoolAllocate(10, STRUCTURE_TURRET), nullptr);
    EXPECT_EQ(Structure_PoolAllocate(0, STRUCTURE_TURRET)->o.index, 0);        // 0 is an index, not "any"
    EXPECT_EQ(Structure_PoolAllocate(78, STRUCTURE_TURRET)->o.index, 78);
    EXPECT_EQ(Structure_PoolAllocate(79, STRUCTURE_TURRET), nullptr);           // fixed records are not handed out by index
    EXPECT_EQ(Structure_PoolAllocate(200, STRUCTURE_TURRET), nullptr);
    EXPECT_EQ(Structure_PoolAllocate(0xFFFF, STRUCTURE_MAX), nullptr);
    EXPECT_EQ(Structure_PoolAllocate(0xFFFF, STRUCTURE_PALACE)->o.index, 1);

    Structure_PoolFree(s);
    EXPECT_EQ(s->o.script.program, g_structureScript);
    EXPECT_EQ(StructureWalk(Any()), (std::vector<int>{0, 78, 1}));
    // Ordinary structures have slots 0 to 78, 79 in all. Slots 0, 1 and 78 are in use and 10 was
    // freed, so 76 silos fill the rest.
    for (int i = 0; i < 76; i++) ASSERT_NE(Structure_PoolAllocate(0xFFFF, STRUCTURE_SILO), nullptr) << i;
    EXPECT_EQ(Structure_PoolAllocate(0xFFFF, STRUCTURE_SILO), nullptr);
    // Walls use their own record, so a full pool does not stop them.
    EXPECT_NE(Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL), nullptr);
}

TEST_F(StructurePool, RelistLeavesTheFixedRecordsOut) {
    Structure_PoolAllocate(20, STRUCTURE_PALACE);
    Structure_PoolAllocate(3, STRUCTURE_PALACE);
    Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL);
    Structure_PoolRelist();
    // The wall shows up once, from its fixed position; had the relist listed it as well, 79 would
    // come twice.
    EXPECT_EQ(StructureWalk(Any()), (std::vector<int>{3, 20, 79}));
}

TEST_F(HousePool, AllocateOnceInListOrder) {
    House *h = House_PoolAllocate(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->index, 4);
    EXPECT_EQ(h->starportOrderHead, 0xFFFF);
    EXPECT_TRUE(h->flags.used);
    EXPECT_EQ(House_PoolAllocate(4), nullptr);
    EXPECT_EQ(House_PoolAllocate(6), nullptr);
    House_PoolAllocate(1);

    std::vector<int> seen;
    PoolFilter f{2, 7, 0xFFFF};                // house and type are not tested
    for (House *x = House_PoolFindNext(&f); x != nullptr; x = House_PoolFindNext(&f)) seen.push_back(x->index);
    // The walk follows the order of allocation, so house 4 comes before house 1.
    EXPECT_EQ(seen, (std::vector<int>{4, 1}));
}

TEST_F(TeamPool, AllocateFilterAndRelist) {
    Team *a = Team_PoolAllocate(0xFFFF);
    Team *b = Team_PoolAllocate(0xFFFF);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_TRUE(a->flags.used);
    EXPECT_EQ(Team_PoolAllocate(1), nullptr);
    EXPECT_EQ(Team_PoolAllocate(16), nullptr);
    Team *c = Team_PoolAllocate(9);
    ASSERT_NE(c, nullptr);
    a->houseId = 3;
    b->houseId = 5;
    c->houseId = 3;

    auto walk = [](uint8_t house) {
        std::vector<int> seen;
        PoolFilter f{house, 0, 0xFFFF};
        for (Team *t = Team_PoolFindNext(&f); t != nullptr; t = Team_PoolFindNext(&f)) seen.push_back(t->index);
        return seen;
    };
    EXPECT_EQ(walk(3), (std::vector<int>{0, 9}));
    EXPECT_EQ(walk(0xFF), (std::vector<int>{0, 1, 9}));

    // As with the units, a flag set by hand takes effect in walks only after the relist, which
    // also sorts by index.
    Team_PoolGet(4)->flags.used = 1;
    Team_PoolGet(4)->index = 4;
    Team_PoolRelist();
    EXPECT_EQ(walk(0xFF), (std::vector<int>{0, 1, 4, 9}));
    // Slots 0, 1, 4 and 9 are used, so twelve allocations fill the 16; i counts teams here and is
    // not a slot.
    for (int i = 4; i < 16; i++) Team_PoolAllocate(0xFFFF);
    EXPECT_EQ(Team_PoolAllocate(0xFFFF), nullptr);
}

TEST(ObjectFlags, WordRoundTrip) {
    for (uint32_t word : {0u, 1u, 0x37FFFu, 0x10003u, 0x20000u, 0x4000u}) {
        EXPECT_EQ(Object_FlagsToWord(Object_FlagsFromWord(word)), word) << std::hex << word;
    }
    ObjectFlags f{};
    f.isNotOnMap = 1;
    f.upgrading = 1;
    EXPECT_EQ(Object_FlagsToWord(f), 0x20004u);
    // All 32 bits go in, and bits 0 to 14, 16 and 17 remain after the mask; bit 15 and those above
    // 17 drop out.
    EXPECT_EQ(Object_FlagsToWord(Object_FlagsFromWord(0xFFFFFFFFu)) & OBJECTFLAGS_SAVE_MASK, 0x37FFFu);
}
