/*
 * Runs structure script commands on structures placed on a fixture map and checks what they do to
 * units, credits, tiles and targets. Call takes a slot from g_structureCommandTable and runs it on
 * the structure's own script state, which is why tests fill script.variables beforehand and read
 * script.delay afterwards. Each scenario starts from StructureFixture_Reset, so pool contents and
 * credits are counted from a known start. The last test assembles a short program instead and lets
 * Structure_UpdateAll run it.
 */
#include "frame/game.h"
#include "frame/timer.h"
#include "tools/scriptasm.h"
#include "tools/structure_fixture.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/script_structure.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

enum Slot {
    SLOT_VERIFY_PARTNER = 2, SLOT_SET_STATE = 4, SLOT_EJECT = 7, SLOT_FIND_TARGET = 8, SLOT_ROTATE = 9,
    SLOT_GET_DIRECTION = 10, SLOT_FIRE = 11, SLOT_GET_STATE = 13, SLOT_REFINE = 21, SLOT_DEMOLISH = 23,
};

static uint16_t Call(Structure *s, int slot, std::initializer_list<uint16_t> args = {})
{
    bool balanced = false;
    uint16_t result = ScriptAsm_CallCommand(g_structureCommandTable, slot, &s->o.script, args, &balanced);
    EXPECT_TRUE(balanced);
    return result;
}

static Unit *Linked(Structure *s, uint8_t type, uint8_t houseId)
{
    Unit *u = Unit_New(0xFFFF, type, houseId, UNIT_OFF_MAP, 0);
    // The structure knows its unit by pool index alone; 0xFF here stands for no unit.
    s->o.linkedIndex = static_cast<uint8_t>(u->o.index);
    return u;
}

static EncodedIndex UnitIndex(const Unit *u)
{
    return Index_Make(u->o.index, INDEX_UNIT);
}

TEST(ScriptStructure, RefineSpice) {
    struct Case {
        const char *what;
        uint16_t hitpoints;
        uint8_t load;
        uint16_t result;
        uint8_t taken;
    };
    const Case cases[] = {
        {"full health", 450, 30, 1, 3},
        {"a third of full health", 150, 30, 1, 1},
        {"less load than the share", 450, 2, 1, 2},
        {"an empty load", 450, 0, 0, 0},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        Structure *s = StructureFixture_Place(STRUCTURE_REFINERY, 0, 10, 10);
        s->o.hitpoints = c.hitpoints;
        Unit *u = Linked(s, UNIT_HARVESTER, 0);
        u->load = c.load;
        u->o.flags.carrying = 1;
        EXPECT_EQ(Call(s, SLOT_REFINE), c.result) << c.what;
        EXPECT_EQ(u->load, c.load - c.taken) << c.what;
        EXPECT_EQ(House_PoolGet(0)->credits, 7 * c.taken) << c.what;
        EXPECT_EQ(g_scenario.scoreCounters[4], 7 * c.taken) << c.what;
        EXPECT_EQ(s->o.script.delay, c.result ? 6 : 0) << c.what;
        // The flag is cleared by the call that empties the load: 2 - 2 = 0 clears it, 30 - 3 = 27
        // keeps it. A load that was 0 from the start leaves it as it was.
        EXPECT_EQ(u->o.flags.carrying, u->load != 0 ? 1u : c.load == 0 ? 1u : 0u) << c.what;
    }

    // A computer's load pays 6 to 9 a point, into the other counter, capped.
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_REFINERY, 1, 10, 10);
    Unit *u = Linked(s, UNIT_HARVESTER, 1);
    u->load = 100;
    // This is ten below the limit and a call pays at least 18, so the first call already reaches
    // 65000 and the others must stay there. Ten calls take 30 of the 100 points, so the harvester
    // does not run empty.
    g_scenario.scoreCounters[5] = 64990;
    for (int i = 0; i < 10; i++) {
        uint16_t before = House_PoolGet(1)->credits;
        Call(s, SLOT_REFINE);
        int paid = House_PoolGet(1)->credits - before;
        EXPECT_GE(paid, 18);
        EXPECT_LE(paid, 27);
    }
    EXPECT_EQ(g_scenario.scoreCounters[5], 65000);
    EXPECT_EQ(g_scenario.scoreCounters[4], 0);

    s->o.linkedIndex = 0xFF;
    s->state = 1;
    EXPECT_EQ(Call(s, SLOT_REFINE), 0);
    EXPECT_EQ(s->state, 0);
}

TEST(ScriptStructure, RotateTurretTurnsTheShortWayOneStepACall) {
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_TURRET, 0, 20, 20);
    PackedTile tile = WorldFixture_Tile(20, 20);
    const uint16_t base = kFixtureStructureBase + 1;   // entry 1 of the turret's group
    EXPECT_EQ(g_mapTiles[tile].groundTileId, base);
    // The target is 6 tiles west and 6 south, which is facing 5 when eight facings count clockwise
    // from north.
    Unit *target = MapFixture_PutUnit(WorldFixture_Tile(14, 26), UNIT_TANK, 1);
    g_mapTiles[tile].groundTileId = base + 1;            // north-east
    std::vector<int> faced;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Call(s, SLOT_ROTATE, {UnitIndex(target)}), 1);
        faced.push_back(g_mapTiles[tile].groundTileId - base);
    }
    // From 1 to 5 is four steps either way, and the tie goes counter-clockwise, which also covers
    // the wrap from 0 to 7.
    EXPECT_EQ(faced, (std::vector<int>{0, 7, 6, 5}));
    EXPECT_EQ(Call(s, SLOT_ROTATE, {UnitIndex(target)}), 0);
    EXPECT_EQ(s->frameOffset, 5);
    // Directions count 256 to the circle, so facing 5 is 160. Without a target the command gives
    // the turret's present facing, here the same value.
    EXPECT_EQ(Call(s, SLOT_GET_DIRECTION, {UnitIndex(target)}), 5 * 32);
    EXPECT_EQ(Call(s, SLOT_GET_DIRECTION, {0}), 5 * 32);
    EXPECT_EQ(Call(s, SLOT_ROTATE, {0}), 0);

    // A tile below the range (the placement picture) is pulled into it.
    g_mapTiles[tile].groundTileId = base - 1;
    // The limit of 9 ends the loop if the turret never settles, so the check below fails instead
    // of the test hanging.
    int calls = 0;
    while (Call(s, SLOT_ROTATE, {UnitIndex(target)}) == 1 && calls < 9) calls++;
    EXPECT_LE(calls, 8);
    EXPECT_EQ(g_mapTiles[tile].groundTileId, base + 5);
    // Above the range: turning, nothing written.
    g_mapTiles[tile].groundTileId = base + 9;
    EXPECT_EQ(Call(s, SLOT_ROTATE, {UnitIndex(target)}), 1);
    EXPECT_EQ(g_mapTiles[tile].groundTileId, base + 9);
}

TEST(ScriptStructure, FindTargetUnitByRuleSet) {
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_TURRET, 0, 20, 20);
    Unit *unseen = MapFixture_PutUnit(WorldFixture_Tile(21, 20), UNIT_TANK, 1);
    Unit *near = MapFixture_PutUnit(WorldFixture_Tile(22, 20), UNIT_TANK, 1);
    Unit *far = MapFixture_PutUnit(WorldFixture_Tile(24, 20), UNIT_TANK, 1);
    Unit *friendly = MapFixture_PutUnit(WorldFixture_Tile(20, 21), UNIT_TANK, 0);
    // The value 1 marks them as seen by house 0, the turret's owner. The unmarked tank is the
    // closest enemy, so a nearest-first search that ignored this would return it.
    for (Unit *u : {near, far, friendly}) u->o.seenByHouses = 1;
    (void)unseen;

    g_enhancedRules = 0;
    // Both seen tanks are in range, the far one at 1152 + 128 / 2 = 1216 of 1280, and the far one
    // is the answer. With the enhanced rules below it is the near one.
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {5 * 256}), UnitIndex(far));
    // From the structure's corner the near tank is 640 + 128 / 2 away.
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {704}), 0);
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {705}), UnitIndex(near));

    g_enhancedRules = 1;
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {5 * 256}), UnitIndex(near));
    // From the tile's centre it is 512 away, and at most counts.
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {512}), UnitIndex(near));
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {511}), 0);

    // A 'Thopter counts unseen and at three times the range.
    Unit *thopter = MapFixture_PutUnit(WorldFixture_Tile(20, 15), UNIT_THOPTER, 1);   // 1280 away
    // 3 * 511 = 1533 covers the 1280 to the 'Thopter, while the near tank at 512 is just out of
    // reach.
    EXPECT_EQ(Call(s, SLOT_FIND_TARGET, {511}), UnitIndex(thopter));
}

TEST(ScriptStructure, EjectUnit) {
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_LIGHT_FACTORY, 0, 20, 20);
    Unit *u = Linked(s, UNIT_QUAD, 0);
    s->state = 2;
    const int16_t *ring = g_footprintRing[LAYOUT_2x2];
    // The ring around a 2x2 layout has 12 tiles. With this terrain on all of them the unit has no
    // way out, and the call has to leave both the link and the unit as they were.
    for (int k = 0; k < 12; k++) {
        StructureFixture_Paint(static_cast<PackedTile>(WorldFixture_Tile(20, 20) + ring[k]), kFixtureTerrainBase + 48);
    }
    EXPECT_EQ(Call(s, SLOT_EJECT), 0);
    EXPECT_EQ(s->o.linkedIndex, u->o.index);
    EXPECT_TRUE(u->o.flags.isNotOnMap);

    PackedTile open = static_cast<PackedTile>(WorldFixture_Tile(20, 20) + ring[4]);
    StructureFixture_Paint(open, kFixtureRock);
    EXPECT_EQ(Call(s, SLOT_EJECT), 1);
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    EXPECT_EQ(s->state, 0);
    EXPECT_FALSE(u->o.flags.isNotOnMap);
    EXPECT_EQ(Tile_PackedFromPos(u->o.position), open);
    // The low five bits are zero, so the unit leaves in one of the eight main directions.
    EXPECT_EQ(u->orientation[0].currentDirection & 31, 0);
    EXPECT_EQ(u->orientation[1].currentDirection, u->orientation[0].currentDirection);
    EXPECT_EQ(Call(s, SLOT_EJECT), 0);
}

TEST(ScriptStructure, StateAndPartner) {
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_LIGHT_FACTORY, 0, 20, 20);
    // 0xFFFE is -2 as a signed word and makes the command work the state out: 0 with no linked
    // unit, 1 while countdown is above 0, 2 once it is 0.
    EXPECT_EQ(Call(s, SLOT_SET_STATE, {0xFFFE}), 0);
    EXPECT_EQ(Call(s, SLOT_GET_STATE), 0);
    Linked(s, UNIT_QUAD, 0);
    s->countdown = 100;
    Call(s, SLOT_SET_STATE, {0xFFFE});
    EXPECT_EQ(s->state, 1);
    s->countdown = 0;
    Call(s, SLOT_SET_STATE, {0xFFFE});
    EXPECT_EQ(Call(s, SLOT_GET_STATE), 2);

    Unit *u = MapFixture_PutUnit(WorldFixture_Tile(30, 30), UNIT_CARRYALL, 0);
    EncodedIndex own = Index_Make(s->o.index, INDEX_STRUCTURE);
    // variables[4] holds the partner's index. The partnership stands while the two point at each
    // other; when the unit no longer points back, the structure's own variable is cleared too.
    s->o.script.variables[4] = UnitIndex(u);
    u->o.script.variables[4] = own;
    EXPECT_EQ(Call(s, SLOT_VERIFY_PARTNER), UnitIndex(u));
    u->o.script.variables[4] = 0;
    EXPECT_EQ(Call(s, SLOT_VERIFY_PARTNER), 0);
    EXPECT_EQ(s->o.script.variables[4], 0);
}

TEST(ScriptStructure, FireChoosesTheProjectileByRange) {
    StructureFixture_Reset();
    Structure *s = StructureFixture_Place(STRUCTURE_ROCKET_TURRET, 0, 20, 20);
    Unit *near = MapFixture_PutUnit(WorldFixture_Tile(21, 20), UNIT_TANK, 1);
    Unit *far = MapFixture_PutUnit(WorldFixture_Tile(26, 20), UNIT_TANK, 1);
    EXPECT_EQ(Call(s, SLOT_FIRE), 0);
    s->o.script.variables[2] = UnitIndex(near);
    // One tile away a bullet is fired and the tank's fireDelay returned; six tiles away it is a
    // rocket with the launcher's. The delay does not hold back the next call, so both shots can
    // follow at once.
    EXPECT_EQ(Call(s, SLOT_FIRE), g_unitTypeInfo[UNIT_TANK].fireDelay);
    s->o.script.variables[2] = UnitIndex(far);
    EXPECT_EQ(Call(s, SLOT_FIRE), g_unitTypeInfo[UNIT_LAUNCHER].fireDelay);
    int bullets = 0, rockets = 0;
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        Unit *u = Unit_PoolGet(i);
        if (!u->o.flags.used) continue;
        if (u->o.type == UNIT_BULLET) bullets++;
        if (u->o.type == UNIT_AROCKET) rockets++;
        if (u->o.type == UNIT_BULLET || u->o.type == UNIT_AROCKET) {
            EXPECT_EQ(u->home, Index_Make(s->o.index, INDEX_STRUCTURE));
        }
    }
    EXPECT_EQ(bullets, 1);
    EXPECT_EQ(rockets, 1);
}

TEST(ScriptStructure, DemolishLeavesSoldiers) {
    // The type table outlives the test, so the old chance is kept and written back at the end. A
    // failing EXPECT does not leave the function, so that last line is still reached.
    const uint16_t chance = g_structureTypeInfo[STRUCTURE_WINDTRAP].o.soldierChance;
    for (uint8_t houseId : {0, 1}) {
        StructureFixture_Reset();
        g_structureTypeInfo[STRUCTURE_WINDTRAP].o.soldierChance = 255;
        Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, houseId, 20, 20);
        Call(s, SLOT_DEMOLISH);
        EXPECT_FALSE(s->o.flags.used);
        int soldiers = 0;
        for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
            Unit *u = Unit_PoolGet(i);
            if (!u->o.flags.used) continue;
            soldiers++;
            EXPECT_EQ(u->o.type, UNIT_SOLDIER);
            EXPECT_EQ(u->o.houseId, houseId);
            EXPECT_GT(u->o.hitpoints, 0);
            EXPECT_LE(u->o.hitpoints, 20);
            EXPECT_EQ(u->action, houseId == 0 ? ACTION_MOVE : ACTION_ATTACK);
            if (houseId == 0) {
                EXPECT_EQ(Index_Kind(u->moveTarget), INDEX_TILE);
            }
        }
        EXPECT_EQ(soldiers, 4);
    }
    g_structureTypeInfo[STRUCTURE_WINDTRAP].o.soldierChance = chance;
}

// One structure's failing step ends the pass without the enhanced rules and
// only its own steps with them.
TEST(ScriptStructure, AFailingStepInTheLoop) {
    ScriptSource source;
    std::string error;
    // Slot 30 of the structure table is null, so CALL 30 fails, but only after variable 1 has
    // become 7. That 7 therefore tells whether a structure's script ran.
    ASSERT_TRUE(ScriptAsm_Assemble("start:\nPUSH 7\nPOPVAR 1\nCALL 30\nJUMP start\n", &source, &error)) << error;
    source.entries.assign(STRUCTURE_MAX, 0);
    ScriptImage image(source, g_structureCommandTable);
    ScriptProgram *const program = g_structureScript;
    for (uint8_t enhanced : {0, 1}) {
        StructureFixture_Reset();
        g_enhancedRules = enhanced;
        // This points at a local image and would dangle once the test returns, so the old pointer
        // is put back after the loop.
        g_structureScript = &image.program;
        Structure *a = StructureFixture_Place(STRUCTURE_WINDTRAP, 1, 10, 10);
        Structure *b = StructureFixture_Place(STRUCTURE_WINDTRAP, 1, 20, 20);
        // The game clock moves well on, so that the scripts are due in the next update.
        g_timerGame += 30000;
        Structure_UpdateAll();
        EXPECT_EQ(a->o.script.variables[1], 7);
        // The failure of a is what keeps this variable at 0 when the enhanced rules are off.
        EXPECT_EQ(b->o.script.variables[1], enhanced ? 7 : 0);
    }
    g_structureScript = program;   // the program's own, which the loader fills
}
