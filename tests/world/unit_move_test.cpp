// Speeds, steps from tile to tile, tile costs, entering and crushing, and
// turning.
#include "frame/game.h"
#include "frame/settings.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

// Puts units in a test world, calls the movement functions directly and compares the fields they
// leave with exact numbers. A step begins with Unit_StartTileMove, which sets stepGoal and claims
// the tile ahead; Unit_MovementPass then advances the unit until stepGoal is cleared on arrival,
// and by then entering, crushing or blasting has taken effect. Units and map tiles are shared
// global state, so the tests reset the world before making units. Rule switches and partner links
// must be set before the call that depends on them.
static PackedTile At(int x, int y)
{
    return WorldFixture_Tile(x, y);
}

TEST(UnitSpeed, PercentTable) {
    struct Case {
        uint8_t type;
        uint16_t percent;
        uint8_t load;
        uint16_t gameSpeed;
        uint8_t speed, stepPerTick, speedPercent;
    };
    // In these rows an s below 16 gives speed 1 and s * 16 per tick, so s = 12 gives 192. From 16
    // up, speed is s / 16 and the per-tick value stays at 255: s = 48 gives 3, s = 199 gives 12.
    // Percent 0 and percent 256 both stop the unit, so 255 is the highest percent here that moves
    // it.
    const Case cases[] = {
        {UNIT_TANK, 0, 0, 2, 0, 0, 0},
        {UNIT_TANK, 256, 0, 2, 0, 0, 0},
        {UNIT_TANK, 255, 0, 2, 1, 255, 255},          // s = 24
        {UNIT_INFANTRY, 255, 0, 2, 1, 64, 255},       // s = 4
        {UNIT_HARVESTER, 255, 100, 2, 1, 192, 154},   // 154 percent, s = 12
        {UNIT_CARRYALL, 255, 0, 0, 12, 255, 255},     // winged: not scaled, s = 199
        {UNIT_TANK, 255, 0, 0, 1, 192, 255},          // slowest game: s = 12
        {UNIT_TANK, 255, 0, 4, 3, 255, 255},          // fastest game: s = 48
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        g_gameOptions.gameSpeed = c.gameSpeed;
        Unit *u = Unit_New(0, c.type, 1, UNIT_OFF_MAP, 0);
        ASSERT_NE(u, nullptr);
        u->load = c.load;
        // A leftover fraction shows that setting a speed restarts the accumulator, in the rows
        // that stop the unit as well.
        u->stepAccumulator = 77;
        Unit_SetSpeedPercent(u, c.percent);
        EXPECT_EQ(u->speed, c.speed) << int(c.type) << " " << c.percent << " speed " << c.gameSpeed;
        EXPECT_EQ(u->stepPerTick, c.stepPerTick) << int(c.type) << " " << c.percent;
        EXPECT_EQ(u->speedPercent, c.speedPercent) << int(c.type) << " " << c.percent;
        EXPECT_EQ(u->stepAccumulator, 0);
    }
}

// Runs movement passes until the step ends; the number of passes.
static int PassesUntilArrival(Unit *u, int limit = 1000)
{
    for (int n = 1; n <= limit; n++) {
        Unit_MovementPass(u);
        // The goal is tested after the pass, so the arriving pass is counted. A unit deleted by
        // its own arrival still ends the loop, because its pool slot stays readable and its goal
        // is zero.
        if (u->stepGoal == WorldPos{0, 0}) return n;
    }
    // A step that never ends gives -1, which is why callers check for a result above 0.
    return -1;
}

TEST(UnitStep, TankCrossesOneTileEastInExactPasses) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    ASSERT_NE(u, nullptr);
    WorldPos start = u->o.position;
    ASSERT_TRUE(Unit_StartTileMove(u));
    EXPECT_EQ(u->stepGoal, Tile_PackedToCentre(At(11, 10)));
    EXPECT_TRUE(g_mapTiles[At(11, 10)].hasUnit);   // claimed from the start
    // Sand gives 112 percent: s = 25 * 112 / 256 = 10, so 160 per pass, and
    // 16/256 tile on 5 of every 8 passes; 16 moves end the step.
    EXPECT_EQ(u->speed, 1);
    EXPECT_EQ(u->stepPerTick, 160);
    // Pass 25 has added up 4000, which is 15 whole moves of 256; pass 26 reaches 4160 and makes
    // the 16th. 16 moves of 16/256 are one tile.
    EXPECT_EQ(PassesUntilArrival(u), 26);
    EXPECT_EQ(u->o.position, Tile_PackedToCentre(At(11, 10)));
    // 0x0B70 is 16 short of the centre 0x0B80, one move before the end, whereas prevPosition2
    // keeps the place where the whole step began.
    EXPECT_EQ(u->prevPosition, (WorldPos{0x0B70, 0x0A80}));   // where the last move began
    EXPECT_EQ(u->prevPosition2, start);
    // The tile left behind is released by the end of the step, so during the step the tank can
    // hold two tiles.
    EXPECT_FALSE(g_mapTiles[At(10, 10)].hasUnit);
    EXPECT_TRUE(g_mapTiles[At(11, 10)].hasUnit);
    EXPECT_EQ(u->speed, 0);
}

TEST(UnitStep, DiagonalAndDamagedSteps) {
    WorldFixture_Reset(0);
    // Directions divide the circle into 256, with 64 east and 192 west. A step goes one of eight
    // ways, 32 apart, and 100 is nearer to 96 than to 128.
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 100);   // rounds to 96, south-east
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(Unit_StartTileMove(u));
    EXPECT_EQ(u->orientation[0].currentDirection, 96);
    EXPECT_EQ(u->stepGoal, Tile_PackedToCentre(At(11, 11)));

    Unit *hurt = WorldFixture_Unit(UNIT_TANK, 0, 20, 10, 64);
    ASSERT_NE(hurt, nullptr);
    hurt->o.hitpoints = 99;   // below half of 200
    ASSERT_TRUE(Unit_StartTileMove(hurt));
    Unit *whole = WorldFixture_Unit(UNIT_TANK, 0, 30, 10, 64);
    ASSERT_TRUE(Unit_StartTileMove(whole));
    EXPECT_LT(hurt->speedPercent, whole->speedPercent);
    // Damage takes a quarter off the ground's percentage: 112 - 28 = 84.
    EXPECT_EQ(hurt->speedPercent, 112 - 112 / 4);
}

TEST(UnitStep, ASecondUnitCannotStartIntoAClaimedTile) {
    WorldFixture_Reset(0);
    Unit *a = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    // This tank faces west, so both tanks aim for tile (11, 10) from opposite sides.
    Unit *b = WorldFixture_Unit(UNIT_TANK, 0, 12, 10, 192);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(Unit_StartTileMove(a));
    // Two passes add up 320 and make a single move of 16, so the tank is still well inside tile 10
    // while the tile ahead is already closed to others.
    Unit_MovementPass(a);
    Unit_MovementPass(a);
    EXPECT_TRUE(g_mapTiles[At(11, 10)].hasUnit);
    EXPECT_FALSE(Unit_StartTileMove(b));
    // A refused start must leave no goal behind, because a goal other than zero means a step is
    // under way.
    EXPECT_EQ(b->stepGoal, (WorldPos{0, 0}));

    // Deleting the mover clears every tile it held.
    Unit_Delete(a);
    EXPECT_FALSE(g_mapTiles[At(10, 10)].hasUnit);
    EXPECT_FALSE(g_mapTiles[At(11, 10)].hasUnit);
}

TEST(UnitCost, TileMoveCostTable) {
    WorldFixture_Reset(0);
    // Puts the mountain at (1, 40) and the wall at (2, 40), for the checks further down.
    WorldFixture_Paint(1, 40, {"m#"});
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    Unit *trike = WorldFixture_Unit(UNIT_TRIKE, 0, 11, 10);
    Unit *saboteur = WorldFixture_Unit(UNIT_SABOTEUR, 0, 12, 10);
    Unit *friendTank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20);
    Unit *enemySoldier = WorldFixture_Unit(UNIT_SOLDIER, 2, 21, 20);
    Unit *enemyTank = WorldFixture_Unit(UNIT_TANK, 2, 22, 20);
    Structure *repair = WorldFixture_Structure(STRUCTURE_REPAIR, 0, 30, 30);
    Structure *enemyYard = WorldFixture_Structure(STRUCTURE_WINDTRAP, 2, 32, 30);
    ASSERT_TRUE(tank && trike && saboteur && friendTank && enemySoldier && enemyTank && repair && enemyYard);

    // The cost is 255 less the percentage the unit can move at, so lower is better: sand at 112
    // costs 143. 256 means closed, and negative results stand for structures the unit may deal
    // with.
    g_enhancedRules = 0;
    EXPECT_EQ(Unit_TileMoveCost(tank, At(20, 20), 0), 256);     // friend
    EXPECT_EQ(Unit_TileMoveCost(tank, At(21, 20), 0), 255 - 112); // an enemy soldier is crushed
    // The Trike cannot crush, so the soldier that costs the tank no more than open sand closes the
    // tile to it.
    EXPECT_EQ(Unit_TileMoveCost(trike, At(21, 20), 0), 256);
    EXPECT_EQ(Unit_TileMoveCost(tank, At(22, 20), 0), 256);
    // The enemy tank is the Saboteur's move target, so the tile it stands on gets the best cost,
    // 0.
    saboteur->moveTarget = Index_Make(enemyTank->o.index, INDEX_UNIT);
    EXPECT_EQ(Unit_TileMoveCost(saboteur, At(22, 20), 0), 0);
    EXPECT_EQ(Unit_TileMoveCost(tank, At(10, 10), 0), 255 - 112);   // its own tile is free to it

    // The house's own structure gives -1 while no link exists, and -2 once tank and structure are
    // partners. The enemy structure is closed to the tank.
    EXPECT_EQ(Unit_TileMoveCost(tank, At(30, 30), 0), -1);
    Object_LinkPartners(Index_Make(tank->o.index, INDEX_UNIT), Index_Make(repair->o.index, INDEX_STRUCTURE));
    EXPECT_EQ(Unit_TileMoveCost(tank, At(30, 30), 0), -2);
    EXPECT_EQ(Unit_TileMoveCost(tank, At(32, 30), 0), 256);

    EXPECT_EQ(Unit_TileMoveCost(tank, At(1, 40), 0), 256);      // mountain
    EXPECT_EQ(Unit_TileMoveCost(tank, At(2, 40), 0), 256);      // wall
    // The owner of the wall decides: an enemy wall counts as 255 percent and costs 0, while the
    // Saboteur's own house's wall is closed.
    g_mapTiles[At(2, 40)].houseId = 2;
    EXPECT_EQ(Unit_TileMoveCost(saboteur, At(2, 40), 0), 0);    // an enemy wall: 255
    g_mapTiles[At(2, 40)].houseId = 0;
    EXPECT_EQ(Unit_TileMoveCost(saboteur, At(2, 40), 0), 256);

    // A diagonal step loses a quarter and then an eighth of the 112: 112 - 28 - 14 = 70, so the
    // cost is 185.
    EXPECT_EQ(Unit_TileMoveCost(tank, At(40, 40), 1), 255 - (112 - 28 - 14));   // diagonal
    EXPECT_EQ(Unit_TileMoveCost(tank, At(0, 40), 0), 256);      // outside the playable area
    // 0x1000 is one past 4095, the last tile number, and must be refused before it is used to
    // index the map.
    EXPECT_EQ(Unit_TileMoveCost(tank, 0x1000, 0), 256);
    g_enhancedRules = 1;
    // The enhanced rules also weigh in the tank's own speed of 25: 112 * 25 / 256 = 10, so the
    // cost rises from 143 to 245.
    EXPECT_EQ(Unit_TileMoveCost(tank, At(40, 40), 0), 255 - 112 * 25 / 256);
    EXPECT_EQ(Unit_TileMoveCost(nullptr, At(40, 40), 0), 0);
}

TEST(UnitStep, RefusesAnUnexpectedStructureAndEntersAnExpectedOne) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    Structure *repair = WorldFixture_Structure(STRUCTURE_REPAIR, 0, 11, 10);
    ASSERT_TRUE(tank && repair);
    // Making a tank draws this flag at random, so it is cleared to keep the exact numbers below
    // independent of the draw.
    tank->o.flags.degrades = 0;
    EXPECT_FALSE(Unit_StartTileMove(tank));
    // The link turns the structure from an obstacle into a destination; the same call that was
    // refused above now starts the step.
    Object_LinkPartners(Index_Make(tank->o.index, INDEX_UNIT), Index_Make(repair->o.index, INDEX_STRUCTURE));
    tank->o.hitpoints = 50;
    ASSERT_TRUE(Unit_StartTileMove(tank));
    ASSERT_GT(PassesUntilArrival(tank), 0);
    // The tank keeps its pool slot but leaves the map, and the structure holds it by linkedIndex.
    // Its hitpoints are full at once, so the length of the repair lives only in the countdown.
    EXPECT_TRUE(tank->o.flags.used);
    EXPECT_TRUE(tank->o.flags.isNotOnMap);
    EXPECT_EQ(tank->o.hitpoints, 200);
    EXPECT_EQ(repair->o.linkedIndex, tank->o.index);
    EXPECT_EQ(repair->state, (g_structureTypeInfo[STRUCTURE_REPAIR].o.typeFlags & STRUCTUREFLAG_READY_ON_ENTRY) ? 2 : 1);
    // (200 - 50) * 256 / 200 = 192; 192 * 64 * 64 / 256.
    EXPECT_EQ(repair->countdown, 192 * 64 * 64 / 256);
}

TEST(UnitEnter, EnemyStructuresAreCapturedOrDamaged) {
    WorldFixture_Reset(0);
    Structure *weak = WorldFixture_Structure(STRUCTURE_WINDTRAP, 2, 20, 20);
    Structure *strong = WorldFixture_Structure(STRUCTURE_WINDTRAP, 2, 22, 20);
    Unit *a = WorldFixture_Unit(UNIT_SOLDIER, 0, 5, 5);
    Unit *b = WorldFixture_Unit(UNIT_SOLDIER, 0, 6, 5);
    ASSERT_TRUE(weak && strong && a && b);
    // One below a quarter of full strength is weak enough for capture. The soldier is used up in
    // both outcomes.
    weak->o.hitpoints = g_structureTypeInfo[STRUCTURE_WINDTRAP].o.hitpoints / 4 - 1;
    Unit_MoveIntoStructure(a, weak);
    EXPECT_EQ(weak->o.houseId, 0);
    EXPECT_FALSE(a->o.flags.used);

    uint16_t hp = strong->o.hitpoints;
    b->o.hitpoints = 20;
    Unit_MoveIntoStructure(b, strong);
    EXPECT_EQ(strong->o.houseId, 2);
    // The strong structure keeps its owner and loses 40, twice the 20 hitpoints the soldier had
    // left.
    EXPECT_EQ(strong->o.hitpoints, hp - 40);
    EXPECT_FALSE(b->o.flags.used);
}

TEST(UnitEnter, RepairCountdownSurvivesZeroHitpointsInTheRules) {
    WorldFixture_Reset(0);
    Structure *repair = WorldFixture_Structure(STRUCTURE_REPAIR, 0, 20, 20);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 5, 5);
    ASSERT_TRUE(repair && u);
    uint16_t saved = g_unitTypeInfo[UNIT_TRIKE].o.hitpoints;
    // The countdown is a share of the type's full hitpoints, so a zero here would be the divisor.
    // The Trike is made before the change, and the table, which outlives this test, is put back
    // before the check.
    g_unitTypeInfo[UNIT_TRIKE].o.hitpoints = 0;
    Unit_MoveIntoStructure(u, repair);
    g_unitTypeInfo[UNIT_TRIKE].o.hitpoints = saved;
    // The result is 1 and not 0, so a repair is still under way.
    EXPECT_EQ(repair->countdown, 1);
}

TEST(UnitStep, TankCrushesAnEnemySoldier) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 2, 11, 10);
    ASSERT_TRUE(tank && soldier);
    // The crushed soldier is also the tank's target, to show that the crush drops the order to
    // attack it.
    tank->attackTarget = Index_Make(soldier->o.index, INDEX_UNIT);
    ASSERT_TRUE(Unit_StartTileMove(tank));
    ASSERT_GT(PassesUntilArrival(tank), 0);
    // The soldier is not removed on the spot: it is given the dying action, and script variable 1
    // is set to 1.
    EXPECT_EQ(soldier->action, ACTION_DIE);
    EXPECT_EQ(soldier->o.script.variables[1], 1);
    EXPECT_EQ(tank->attackTarget, 0);
}

TEST(UnitStep, MapEdgeVeersOrLeaves) {
    WorldFixture_Reset(0);
    // The Carryall is at the centre of column 0 facing west, so a move of 0x100, a whole tile,
    // would take x below zero.
    Unit *carryall = Unit_New(0, UNIT_CARRYALL, 1, WorldPos{0x0080, 0x2080}, 192);
    Unit *cargo = Unit_New(0, UNIT_TANK, 1, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(carryall && cargo);
    // With cargo linked the Carryall must stay in the world: the move is refused, its position is
    // kept and it gets a new direction to turn to.
    carryall->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    carryall->stepGoal = WorldPos{0x0001, 0x2080};
    EXPECT_FALSE(Unit_MoveForward(carryall, 0x100));
    EXPECT_TRUE(carryall->o.flags.used);
    EXPECT_EQ(carryall->o.position, (WorldPos{0x0080, 0x2080}));
    // Directions are bytes that wrap at 256, and the signed cast keeps the difference right across
    // the wrap: from 250 to 4 is 10, not -246.
    int8_t veer = static_cast<int8_t>(carryall->orientation[0].targetDirection - carryall->orientation[0].currentDirection);
    EXPECT_GE(veer, 0);
    EXPECT_LE(veer, 15);

    Unit *delivery = Unit_New(0, UNIT_CARRYALL, 1, WorldPos{0x0080, 0x3080}, 192);
    ASSERT_NE(delivery, nullptr);
    // Without cargo and with this flag set, the same move succeeds by deleting the unit.
    delivery->o.flags.byScenario = 1;
    EXPECT_TRUE(Unit_MoveForward(delivery, 0x100));
    EXPECT_FALSE(delivery->o.flags.used);
}

TEST(UnitStep, SaboteurBlastDistanceDiffersByRuleSet) {
    // The target 20/256 tile short of the arrival point: within 31 of where
    // the last move began, not within 15 of the arrival.
    for (uint8_t enhanced : {0, 1}) {
        WorldFixture_Reset(0);
        g_enhancedRules = enhanced;
        Unit *s = WorldFixture_Unit(UNIT_SABOTEUR, 0, 10, 10, 64);
        Unit *target = Unit_New(0, UNIT_SOLDIER, 2, UNIT_OFF_MAP, 0);
        ASSERT_TRUE(s && target);
        // The target was made off the map and is placed by hand, so it claims no tile and cannot
        // stop the Saboteur's step.
        target->o.position = WorldPos{0x0B80 - 20, 0x0A80};
        s->moveTarget = Index_Make(target->o.index, INDEX_UNIT);
        ASSERT_TRUE(Unit_StartTileMove(s));
        ASSERT_GT(PassesUntilArrival(s), 0);
        // The unenhanced rules measure from where the last move began and blast; the enhanced ones
        // measure from the arrival, where 20 is too far, and the Saboteur lives.
        EXPECT_EQ(s->o.flags.used, enhanced ? 1u : 0u) << int(enhanced);
    }
    // A wall tile blasts in both rule sets.
    for (uint8_t enhanced : {0, 1}) {
        WorldFixture_Reset(0);
        g_enhancedRules = enhanced;
        WorldFixture_Paint(11, 10, {"#"});
        // The wall needs an enemy owner, since a wall of the Saboteur's own house is closed and
        // the step would not start.
        g_mapTiles[At(11, 10)].houseId = 2;
        Unit *s = WorldFixture_Unit(UNIT_SABOTEUR, 0, 10, 10, 64);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(Unit_StartTileMove(s));
        ASSERT_GT(PassesUntilArrival(s), 0);
        EXPECT_FALSE(s->o.flags.used) << int(enhanced);
    }
}

TEST(UnitTurn, SignedBytesDecideTheWay) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 0);
    ASSERT_NE(u, nullptr);
    // From 0 an exact half turn of 128 goes clockwise. 129 reads as -127 in a signed byte, so the
    // shorter way is back.
    Unit_TurnTo(u, 128, false, 0);
    EXPECT_GT(u->orientation[0].turnSpeed, 0);
    Unit_TurnTo(u, 129, false, 0);
    EXPECT_LT(u->orientation[0].turnSpeed, 0);
    Unit_TurnTo(u, 0, false, 0);
    EXPECT_EQ(u->orientation[0].turnSpeed, 0);
    // With true the direction is taken at once and no turn is left running. The last argument
    // picks the orientation, and the two turn independently.
    Unit_TurnTo(u, 77, true, 1);
    EXPECT_EQ(u->orientation[1].currentDirection, 77);
    EXPECT_EQ(u->orientation[1].turnSpeed, 0);

    // The last step snaps onto the target.
    Unit_TurnTo(u, 6, false, 0);
    // The rest of the test counts in steps of 4: the first goes from 0 to 4, and the second would
    // reach 8 but stops at 6.
    ASSERT_EQ(u->orientation[0].turnSpeed, 4);
    Unit_RotateStep(u, 0);
    EXPECT_EQ(u->orientation[0].currentDirection, 4);
    Unit_RotateStep(u, 0);
    EXPECT_EQ(u->orientation[0].currentDirection, 6);
    EXPECT_EQ(u->orientation[0].turnSpeed, 0);

    // A new 8-way sector redraws the unit.
    Unit_TurnTo(u, 40, false, 0);
    // Cleared first, so that the check sees only what the three steps do: 6, 10, 14, 18. The last
    // passes 16, halfway between directions 0 and 32.
    u->o.flags.redrawAir = 0;
    for (int i = 0; i < 3; i++) Unit_RotateStep(u, 0);   // 6 -> 18: sector 0 to 16-way 1
    EXPECT_TRUE(u->o.flags.redrawAir);
}

TEST(UnitBlocked, PositionRules) {
    WorldFixture_Reset(0);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 0, 10, 10);
    Unit *enemySoldier = WorldFixture_Unit(UNIT_SOLDIER, 2, 12, 10);
    ASSERT_TRUE(soldier && enemySoldier);
    // Made off the map and moved by hand, because Unit_New refuses a ground unit on a blocked
    // tile.
    Unit *trike = Unit_New(0, UNIT_TRIKE, 0, UNIT_OFF_MAP, 0);
    Unit *tank = Unit_New(0, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(trike && tank);
    trike->o.position = soldier->o.position;
    EXPECT_TRUE(Unit_IsPositionBlocked(trike));
    tank->o.position = enemySoldier->o.position;
    EXPECT_FALSE(Unit_IsPositionBlocked(tank));
    trike->o.position = enemySoldier->o.position;
    EXPECT_TRUE(Unit_IsPositionBlocked(trike));
    // No unit at all counts as blocked, whereas Unit_TileMoveCost answers 0 for a null unit.
    EXPECT_TRUE(Unit_IsPositionBlocked(nullptr));
}
