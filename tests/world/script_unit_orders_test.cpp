// The unit command table's slots, and the commands for information, orders,
// targets, courses, speeds and straight moves, called as a script calls
// them and run inside assembled unit programs.
#include "frame/game.h"
#include "frame/timer.h"
#include "tests/world/unit_call.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/index.h"
#include "world/route.h"
#include "world/script.h"
#include "world/script_general.h"
#include "world/script_unit.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Only the slots called in this file; the whole table is checked by number in the first test.
enum Slot {
    QUERY_INFO = 0, CHANGE_ACTION = 1, ASSIGN_DESTINATION = 5, DIRECTION_TO = 6, TURN_BODY_TO = 7,
    RESET_ACTION = 10, ROUTE_STEP = 12, MOVE_STRAIGHT = 22, SET_COURSE_TO = 25, HALT = 26,
    CHANGE_SPEED = 27, RANDOM_TILE_NEAR = 48, ASSIGN_TARGET = 58,
};

// Positions count 256 to the tile on each axis, so neighbouring centres are 256 apart.
WorldPos Centre(int x, int y)
{
    return Tile_PackedToCentre(WorldFixture_Tile(x, y));
}

} // namespace

// The compiled scripts call slots by number: a shifted row breaks every
// script, so the table is checked as data.
TEST(UnitCommandTable, SlotsHoldTheirCommands) {
    // The rows name each slot from 0 to 63 once, grouped by kind of command and not in order of
    // number. Slots that only return zero are listed too, because they keep the later numbers in
    // place.
    const struct {
        int slot;
        ScriptCommand command;
    } slots[] = {
        {0, ScriptUnit_QueryInfo}, {1, ScriptUnit_ChangeAction}, {2, ScriptGeneral_ShowText},
        {3, ScriptGeneral_DistanceTo}, {5, ScriptUnit_AssignDestination}, {6, ScriptUnit_DirectionTo},
        {7, ScriptUnit_TurnBodyTo}, {10, ScriptUnit_ResetAction}, {12, ScriptUnit_RouteStep},
        {13, ScriptGeneral_IsOtherHouse}, {16, ScriptGeneral_Delay}, {17, ScriptGeneral_GetSide},
        {21, ScriptGeneral_ReturnZero}, {22, ScriptUnit_MoveStraight}, {23, ScriptGeneral_RandomRange},
        {24, ScriptGeneral_FindIdleStructure}, {25, ScriptUnit_SetCourseTo}, {26, ScriptUnit_Halt},
        {27, ScriptUnit_ChangeSpeed}, {38, ScriptGeneral_PlaySound}, {41, ScriptGeneral_FindSpice},
        {43, ScriptGeneral_ReturnZero}, {44, ScriptGeneral_GetLinkedUnitType}, {45, ScriptGeneral_GetIndexKind},
        {46, ScriptGeneral_DecodeIndex}, {48, ScriptUnit_RandomTileNear}, {50, ScriptGeneral_CountUnitsOfType},
        {52, ScriptGeneral_ReturnZero}, {53, ScriptGeneral_ReturnZero}, {56, ScriptGeneral_GetUnitOrientation},
        {57, ScriptGeneral_ReturnZero}, {58, ScriptUnit_AssignTarget}, {59, ScriptGeneral_IsBadIndex},
        {60, ScriptGeneral_DelayRandom}, {62, ScriptGeneral_DistanceToEdge}, {63, ScriptGeneral_ReturnZero},
        {4, ScriptUnit_StartTileAnimation}, {8, ScriptUnit_ShootAtTarget}, {11, ScriptUnit_StartBlinking},
        {14, ScriptUnit_Explode}, {15, ScriptUnit_FinishDeath}, {18, ScriptUnit_BlastArea},
        {19, ScriptUnit_SetFrame}, {28, ScriptUnit_FindBestTarget}, {29, ScriptUnit_ScoreTarget},
        {33, ScriptUnit_EjectSoldier}, {49, ScriptUnit_IdleAnimate}, {54, ScriptUnit_FindPrey},
        {61, ScriptUnit_AimAtTarget},
        {9, ScriptUnit_DeployAsYard}, {20, ScriptUnit_UnloadCargo}, {30, ScriptUnit_ClaimFreeStructure},
        {31, ScriptUnit_IsCarrying}, {32, ScriptUnit_GetLoad}, {34, ScriptUnit_PickUpCargo},
        {35, ScriptUnit_RequestTransport}, {36, ScriptUnit_CancelTransport}, {37, ScriptUnit_FindVacantStructure},
        {39, ScriptUnit_ReportMessage}, {40, ScriptUnit_UncoverAround}, {42, ScriptUnit_HarvestSpice},
        {47, ScriptUnit_CheckDropPoint}, {51, ScriptUnit_GoToFreeStructure}, {55, ScriptUnit_VerifyPartner},
    };
    // The check goes on after a failure, so a shifted table shows up as a run of wrong slots and
    // not just as the first one.
    for (const auto &s : slots) EXPECT_EQ(g_unitCommandTable[s.slot], s.command) << "slot " << s.slot;
}

TEST(UnitQueryInfo, ItemTable) {
    WorldFixture_Reset(0);
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);   // no turret, 150 hit points
    Unit *t = WorldFixture_Unit(UNIT_TANK, 1, 30, 30);        // a turret
    Unit *gone = WorldFixture_Unit(UNIT_TRIKE, 1, 40, 40);
    ASSERT_TRUE(h && t && gone);
    // The index must be taken while the unit exists; afterwards it serves as a stale index that
    // names no live unit.
    EncodedIndex goneIndex = IndexOf(gone);
    Unit_Delete(gone);

    // Health is answered in 256ths of the type's full hit points: 75 * 256 / 150 = 128 for item 0.
    h->o.hitpoints = 75;
    h->moveTarget = goneIndex;
    h->attackTarget = goneIndex;   // as stored
    // The last two values are the wanted and the current direction. The current one, -96, is
    // widened with its sign to 0xFFA0. The gap is 120 - (-96) = 216, although the short way round
    // is only 40.
    h->orientation[0] = Orientation{0, 120, -96};
    // Differs from the body on purpose: a type without a turret must answer items 16 and 17 from
    // the body, never with 20 or 10.
    h->orientation[1] = Orientation{0, 10, 20};
    h->speedPercent = 77;
    h->stepGoal = Centre(21, 20);
    h->fireDelay = 3;
    h->o.flags.byScenario = 1;
    h->o.seenByHouses = 0x02;

    struct Case {
        uint16_t item;
        uint16_t answer;
    };
    // The same stale index is treated in two ways: as the move target, item 1, it answers 0, while
    // the attack target, item 5, comes back as stored. Unknown items such as 0xFFFF answer 0.
    const Case harvester[] = {
        {0, 128}, {1, 0}, {2, 0}, {3, h->o.index}, {4, 0xFFA0}, {5, goneIndex}, {7, UNIT_HARVESTER},
        {8, IndexOf(h)}, {9, 77}, {10, 216}, {11, 1}, {12, 0}, {13, 1}, {14, 0}, {15, 1},
        {16, 0xFFA0}, {17, 216}, {18, 0}, {19, 0}, {20, 0}, {0xFFFF, 0},
    };
    for (const Case &c : harvester) EXPECT_EQ(Call(h, QUERY_INFO, {c.item}), c.answer) << "item " << c.item;

    // The aiming set of a turret type is the turret.
    t->orientation[0] = Orientation{0, 0, 0};
    // The two ends of the signed byte give the widest gap, 127 - (-128) = 255, for item 17. The
    // body's set is all zero, so items 10 and 16 cannot be mixed up unnoticed.
    t->orientation[1] = Orientation{0, -128, 127};
    t->moveTarget = TileAt(3, 4);
    t->o.seenByHouses = 0x01;
    // Item 2 is the range in position units, tiles times 256, and item 0 is 256 for a unit at full
    // health.
    const Case tank[] = {
        {0, 256}, {1, TileAt(3, 4)}, {2, static_cast<uint16_t>(g_unitTypeInfo[UNIT_TANK].range * 256)},
        {10, 0}, {11, 0}, {12, 1}, {13, 1}, {14, 1}, {15, 0}, {16, 127}, {17, 255}, {19, 1},
    };
    for (const Case &c : tank) EXPECT_EQ(Call(t, QUERY_INFO, {c.item}), c.answer) << "tank item " << c.item;

    // A type whose full hit points a rules file set to 0 counts as healthy.
    uint16_t full = g_unitTypeInfo[UNIT_TANK].o.hitpoints;
    // Health is a share of this value, so 0 would be a divisor of zero; the answer must be the
    // full 256 instead.
    g_unitTypeInfo[UNIT_TANK].o.hitpoints = 0;
    EXPECT_EQ(Call(t, QUERY_INFO, {0}), 256);
    // Put back because the type table outlives this test.
    g_unitTypeInfo[UNIT_TANK].o.hitpoints = full;
}

TEST(UnitQueryInfo, HomeOfAHarvesterIsChosenAtEveryQuery) {
    WorldFixture_Reset(0);
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    Unit *t = WorldFixture_Unit(UNIT_TRIKE, 0, 30, 30);
    ASSERT_TRUE(h && t);
    // The only refinery so far, 20 tiles off, so the first query has no other choice.
    Structure *far = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 40, 20);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(Call(h, QUERY_INFO, {6}), IndexOf(far));
    Structure *near = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 25, 20);
    ASSERT_NE(near, nullptr);
    // The nearer refinery, 5 tiles off, wins although the first query had already answered the far
    // one: a harvester's stored home does not settle the answer.
    EXPECT_EQ(Call(h, QUERY_INFO, {6}), IndexOf(near));

    // Others keep a home they have and get one when they have none.
    t->home = TileAt(5, 5);
    EXPECT_EQ(Call(t, QUERY_INFO, {6}), TileAt(5, 5));
    // Without a home, and with no structure of its house on the map, the Trike gets the tile it
    // stands on.
    t->home = 0;
    EXPECT_EQ(Call(t, QUERY_INFO, {6}), TileAt(30, 30));
}

TEST(UnitChangeSpeed, ThreeQuartersUnlessPlacedByTheScenario) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20);
    ASSERT_NE(u, nullptr);
    struct Case {
        bool byScenario;
        uint16_t asked;
        uint8_t percent;
    };
    // The speed is limited to 255 before the three quarters are taken: 300 becomes 255, then 255 *
    // 3 / 4 = 191. The other order would give 225.
    for (Case c : {Case{true, 300, 255}, Case{false, 300, 191}, Case{false, 100, 75}, Case{true, 0, 0}}) {
        u->o.flags.byScenario = c.byScenario;
        uint16_t result = Call(u, CHANGE_SPEED, {c.asked});
        EXPECT_EQ(u->speedPercent, c.percent) << c.asked;
        // The command answers the speed the unit ends up with, not the percentage stored.
        EXPECT_EQ(result, u->speed) << c.asked;
    }
    Call(u, CHANGE_SPEED, {255});
    // Shows that the unit was moving, so that the zeros after Halt mean something.
    EXPECT_NE(u->speed, 0);
    Call(u, HALT);
    EXPECT_EQ(u->speedPercent, 0);
    EXPECT_EQ(u->speed, 0);
}

TEST(UnitChangeAction, APlayersQueuedOrderOutlastsHarvest) {
    WorldFixture_Reset(0);
    Unit *mine = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    Unit *theirs = WorldFixture_Unit(UNIT_HARVESTER, 1, 30, 30);
    ASSERT_TRUE(mine && theirs);
    for (Unit *u : {mine, theirs}) {
        u->stepGoal = Centre(21, 20);   // mid-step: orders are queued
        // Both units hold the same queued order, so the different results below come from the
        // house alone: 0 is the player's, 1 is not.
        u->nextAction = ACTION_ATTACK;
        Call(u, CHANGE_ACTION, {ACTION_HARVEST});
    }
    EXPECT_EQ(mine->nextAction, ACTION_ATTACK);
    // For another house the script's Harvest simply replaces what was queued.
    EXPECT_EQ(theirs->nextAction, ACTION_HARVEST);

    // Other actions go through for the player's unit too.
    Call(mine, CHANGE_ACTION, {ACTION_RETURN});
    EXPECT_EQ(mine->nextAction, ACTION_RETURN);

    // A value past the table is no order, not its low byte (5, Harvest).
    mine->stepGoal = WorldPos{0, 0};
    // With the step goal cleared an order takes effect at once, so the unchanged action shows that
    // 0x105 was refused before being cut to a byte.
    uint8_t before = mine->action;
    Call(mine, CHANGE_ACTION, {0x105});
    EXPECT_EQ(mine->action, before);

    // ResetAction: the type's player default (Harvester: Stop).
    Call(mine, RESET_ACTION);
    EXPECT_EQ(mine->action, ACTION_STOP);
}

TEST(UnitAssignDestination, HarvesterPartnerRules) {
    WorldFixture_Reset(0);
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    Unit *t = WorldFixture_Unit(UNIT_TRIKE, 0, 30, 30);
    Unit *gone = WorldFixture_Unit(UNIT_TRIKE, 1, 40, 40);
    Structure *refinery = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 25, 20);
    ASSERT_TRUE(h && t && gone && refinery);
    // Taken before the deletion, to give the harvester a destination that no longer exists.
    EncodedIndex goneIndex = IndexOf(gone);
    Unit_Delete(gone);

    // An old target is set first, so that the checks see it being cleared and not just never set.
    // A stale index clears it for the Harvester, as 0 does for the Trike.
    h->moveTarget = TileAt(1, 1);
    Call(h, ASSIGN_DESTINATION, {goneIndex});
    EXPECT_EQ(h->moveTarget, 0);
    t->moveTarget = TileAt(1, 1);
    Call(t, ASSIGN_DESTINATION, {0});
    EXPECT_EQ(t->moveTarget, 0);

    // A refinery that has a partner is left to it.
    refinery->o.script.variables[4] = IndexOf(t);
    // variables[4] of an object holds the index of its partner. The Trike is already there, so the
    // refinery is refused and both sides stay as they were.
    Call(h, ASSIGN_DESTINATION, {IndexOf(refinery)});
    EXPECT_EQ(h->moveTarget, 0);
    EXPECT_EQ(refinery->o.script.variables[4], IndexOf(t));
    refinery->o.script.variables[4] = 0;
    // With the place free the link is made from both ends: the Harvester's move target names the
    // refinery, and the refinery's partner names the Harvester.
    Call(h, ASSIGN_DESTINATION, {IndexOf(refinery)});
    EXPECT_EQ(h->moveTarget, IndexOf(refinery));
    EXPECT_EQ(refinery->o.script.variables[4], IndexOf(h));

    // To a tile: the target without partnering, the route dropped.
    Object_ClearPartner(&h->o);
    // Any step other than ROUTE_END will do; it stands for an old route that must not be followed
    // to the new target.
    h->route[0] = 2;
    Call(h, ASSIGN_DESTINATION, {TileAt(25, 20)});
    EXPECT_EQ(h->moveTarget, TileAt(25, 20));
    EXPECT_EQ(h->route[0], ROUTE_END);
    // The tile lies under the refinery, yet a tile index makes no partner, even for a Harvester.
    EXPECT_EQ(refinery->o.script.variables[4], 0);

    // Others go through the move target rules: a tile with a unit names it.
    Call(t, ASSIGN_DESTINATION, {TileAt(20, 20)});
    EXPECT_EQ(t->moveTarget, IndexOf(h));
}

TEST(UnitAssignTarget, TurretsTurnTheTurretOthersAlsoHeadThere) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20);
    Unit *trike = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 30);
    Unit *enemy = WorldFixture_Unit(UNIT_QUAD, 1, 25, 20);   // due east of the tank
    ASSERT_TRUE(tank && trike && enemy);

    EXPECT_EQ(Call(tank, ASSIGN_TARGET, {IndexOf(enemy)}), IndexOf(enemy));
    EXPECT_EQ(tank->attackTarget, IndexOf(enemy));
    // A turret can follow the enemy without the body, so the Tank keeps its place: no move target,
    // and the body's wanted direction stays 0.
    EXPECT_EQ(tank->moveTarget, 0);
    EXPECT_EQ(tank->orientation[1].targetDirection, 64);
    EXPECT_EQ(tank->orientation[0].targetDirection, 0);

    EXPECT_EQ(Call(trike, ASSIGN_TARGET, {TileAt(20, 35)}), TileAt(20, 35));   // due south
    EXPECT_EQ(trike->moveTarget, TileAt(20, 35));
    // South is 128, which a signed byte holds as -128. Without a turret both sets get the
    // direction, so body and aim stay together.
    EXPECT_EQ(trike->orientation[0].targetDirection, -128);
    EXPECT_EQ(trike->orientation[1].targetDirection, -128);

    EXPECT_EQ(Call(trike, ASSIGN_TARGET, {0}), 0);
    EXPECT_EQ(trike->attackTarget, 0);
    // Dropping the attack target does not stop the unit: it still heads for the tile it was sent
    // to.
    EXPECT_EQ(trike->moveTarget, TileAt(20, 35));
}

TEST(UnitCourse, DirectionTurnAndCourse) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20, 0xC0);
    ASSERT_NE(u, nullptr);
    // Answers are 16 bits wide and keep the sign of the direction byte: 128 is -128 as a signed
    // byte, which widens to 0xFF80.
    EXPECT_EQ(Call(u, DIRECTION_TO, {TileAt(20, 25)}), 0xFF80);   // south, as a signed byte
    EXPECT_EQ(Call(u, DIRECTION_TO, {TileAt(25, 20)}), 64);
    // The body faces 0xC0, or -64 as a signed byte, hence 0xFFC0. A caller that turns to this
    // answer with no target stays as it is.
    EXPECT_EQ(Call(u, DIRECTION_TO, {0}), 0xFFC0);                // none: the body's direction

    // The turn starts; the body's direction is unchanged until it is done.
    EXPECT_EQ(Call(u, TURN_BODY_TO, {0x140}), 0xFFC0);
    // Only the low byte of the argument counts as a direction: 0x140 is 320, and 320 - 256 = 64,
    // east.
    EXPECT_EQ(u->orientation[0].targetDirection, 64);
    EXPECT_NE(u->orientation[0].turnSpeed, 0);

    // A course sets the step goal when no step is under way, or always for
    // types with unitFlags bit 12 (the Trike has it).
    Call(u, SET_COURSE_TO, {TileAt(20, 25)});
    EXPECT_EQ(u->stepGoal, Centre(20, 25));
    EXPECT_EQ(u->orientation[0].targetDirection, -128);
    // A step goal is already set by the course before, so this second course is accepted only
    // because of the Trike's flag.
    Call(u, SET_COURSE_TO, {TileAt(25, 20)});
    EXPECT_EQ(u->stepGoal, Centre(25, 20));
    uint16_t flags = g_unitTypeInfo[UNIT_TRIKE].unitFlags;
    // Clears bit 12 in the shared type table, which makes the Trike an ordinary type until the
    // flags are put back below.
    g_unitTypeInfo[UNIT_TRIKE].unitFlags = static_cast<uint16_t>(flags & ~0x1000);
    Call(u, SET_COURSE_TO, {TileAt(15, 20)});
    EXPECT_EQ(u->stepGoal, Centre(25, 20));
    EXPECT_EQ(u->orientation[0].targetDirection, 64);   // toward the goal it has
    g_unitTypeInfo[UNIT_TRIKE].unitFlags = flags;
    Call(u, SET_COURSE_TO, {0});
    // Index 0 names no place, so the course is ignored and the goal it has is kept.
    EXPECT_EQ(u->stepGoal, Centre(25, 20));
}

TEST(UnitRandomTileNear, ScattersRoundTheUnitForTileArguments) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 30, 30);
    Unit *other = WorldFixture_Unit(UNIT_TRIKE, 0, 5, 5);
    ASSERT_TRUE(u && other);
    // The tile is random, so the limit is tested over many draws. The argument is far away at (5,
    // 5), yet the answers must lie within 6 tiles of the unit at (30, 30).
    for (int i = 0; i < 50; i++) {
        uint16_t r = Call(u, RANDOM_TILE_NEAR, {TileAt(5, 5)});
        // The check ends the test on a wrong kind, because the conversion below is only meaningful
        // for a tile index.
        ASSERT_EQ(Index_Kind(r), INDEX_TILE);
        PackedTile tile = Index_TileToPacked(r);
        EXPECT_LE(Tile_PackedDistance(tile, WorldFixture_Tile(30, 30)), 6) << i;
    }
    // The other unit stands on the very tile used above, but a unit's index is no tile argument
    // and gives 0.
    EXPECT_EQ(Call(u, RANDOM_TILE_NEAR, {IndexOf(other)}), 0);
    EXPECT_EQ(Call(u, RANDOM_TILE_NEAR, {0}), 0);
}

TEST(UnitMoveStraight, SpeedDelayAndSlide) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20, 0);   // facing north
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Call(u, MOVE_STRAIGHT), 0);   // no target: nothing

    // Five tiles east (d = 1280), 64 off the heading: f = 160.
    u->moveTarget = TileAt(25, 20);
    EXPECT_EQ(Call(u, MOVE_STRAIGHT), 0);
    // The distance sets the factor f = 1280 / 8 = 160, and each step of turning still to do takes
    // one from 255. Here (191 * 160 + 128) >> 8 = 119.
    EXPECT_EQ(u->speedPercent, ((255 - 64) * 160 + 128) >> 8);
    EXPECT_EQ(u->o.script.delay, 1);
    EXPECT_EQ(u->orientation[0].targetDirection, 64);

    struct Case {
        int dx;        // from the target's centre, west of it
        unsigned f;
        uint16_t delay;
    };
    // Facing the target exactly takes the turn out of the formula, so the cases test the distance
    // alone.
    u->orientation[0] = Orientation{0, 64, 64};
    // f is the distance divided by 8, kept within 25 and 255: 128 / 8 = 16 is raised to 25, 208 /
    // 8 = 26 stands, 2048 / 8 = 256 is cut to 255. The delay is the distance divided by 1024, at
    // least 1: 2040 gives 1, 2048 gives 2 and 5000 gives 4.
    for (Case c : {Case{128, 25, 1}, Case{207, 25, 1}, Case{208, 26, 1}, Case{2039, 254, 1},
                   Case{2040, 255, 1}, Case{2048, 255, 2}, Case{5000, 255, 4}}) {
        u->o.position = WorldPos{static_cast<uint16_t>(Centre(25, 20).x - c.dx), Centre(25, 20).y};
        // Cleared so that the delay checked below was set by this call and not by the case before.
        u->o.script.delay = 0;
        EXPECT_EQ(Call(u, MOVE_STRAIGHT), 0) << c.dx;
        EXPECT_EQ(u->speedPercent, (255 * c.f + 128) >> 8) << c.dx;
        EXPECT_EQ(u->o.script.delay, c.delay) << c.dx;
    }

    // Within half a tile: a slide of at most 16 per axis, standing still.
    u->o.position = WorldPos{static_cast<uint16_t>(Centre(25, 20).x - 100), Centre(25, 20).y};
    u->o.script.delay = 0;
    EXPECT_EQ(Call(u, MOVE_STRAIGHT), 0);
    // One slide covers 16 of the 100 units, which leaves 84. The answer 0 with a delay of 2 means
    // that the move goes on.
    EXPECT_EQ(u->o.position.x, Centre(25, 20).x - 84);
    EXPECT_EQ(u->o.position.y, Centre(25, 20).y);
    EXPECT_EQ(u->o.script.delay, 2);
    EXPECT_EQ(u->speedPercent, 0);

    u->o.position = WorldPos{static_cast<uint16_t>(Centre(25, 20).x - 20), static_cast<uint16_t>(Centre(25, 20).y + 5)};
    u->o.script.delay = 0;
    EXPECT_EQ(Call(u, MOVE_STRAIGHT), 1);
    // Each axis is limited by itself: x goes 16 of its 20 units and y all of its 5. The 4 units
    // left in x still count as arrived.
    EXPECT_EQ(u->o.position, (WorldPos{static_cast<uint16_t>(Centre(25, 20).x - 4), Centre(25, 20).y}));
    EXPECT_EQ(u->o.script.delay, 0);
}

// The straight move asks for itself again until it arrives, whether the
// call is one code word or two.
TEST(UnitMoveStraight, RepeatsItsOwnCall) {
    // The same command in a one-word and a two-word form. Going back by a fixed single word would
    // land inside the second form.
    for (const char *call : {"CALL 22", "OPLONG 14 22"}) {
        std::string text = std::string("start:\n") + call + "\nSETRET 99\ndone:\nJUMP done\n";
        UnitProgram program(text.c_str());
        ASSERT_EQ(program.error, "");
        WorldFixture_Reset(0);
        Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20, 64);
        ASSERT_NE(u, nullptr);
        ScriptState *s = &u->o.script;
        // Remembers where the call begins; the command must set the instruction back to exactly
        // this place to be run again.
        uint32_t entry = s->instruction;
        u->moveTarget = TileAt(20, 20);
        // Places the unit 100 west of the centre, within half a tile, so the command slides and
        // needs several calls to arrive.
        u->o.position.x = static_cast<uint16_t>(u->o.position.x - 100);
        // The unit loop is not used here, so the current unit and object that the commands work on
        // are set by hand.
        g_scriptUnit = u;
        g_scriptObject = &u->o;

        ASSERT_TRUE(Script_Step(s));
        EXPECT_EQ(s->instruction, entry) << call;
        EXPECT_EQ(s->delay, 2) << call;
        EXPECT_EQ(s->returnValue, 0) << call;
        s->delay = 0;
        // From 84 units away, slides of 16 arrive within a few steps; the limit of 10 keeps a call
        // that never finishes from looping for ever.
        for (int i = 0; i < 10 && s->returnValue != 1; i++) ASSERT_TRUE(Script_Step(s));
        EXPECT_EQ(s->returnValue, 1) << call;
        EXPECT_NE(s->instruction, entry) << call;
        ASSERT_TRUE(Script_Step(s));
        // SETRET 99 follows the call, so this value shows that the script went on at the right
        // word after the last repeat.
        EXPECT_EQ(s->returnValue, 99) << call;
    }
}

// A unit program that asks for its move target once and steps the route to
// it until the route step answers 0; the unit loop runs it.
TEST(UnitProgramRun, RouteStepsTakeTheUnitRoundAWall) {
    UnitProgram program(kWalkToMoveTargetProgram);
    ASSERT_EQ(program.error, "");
    WorldFixture_Reset(0);
    // Paints a wall of three tiles in column 22, rows 19 to 21, across the straight way from (20,
    // 20) to (25, 20).
    WorldFixture_Paint(22, 19, {"#", "#", "#"});
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20, 0);
    ASSERT_NE(u, nullptr);
    // The target must be set before the action starts the script, because the program asks for it
    // only once.
    Unit_SetMoveTarget(u, TileAt(25, 20));
    Unit_ChangeAction(u, ACTION_MOVE);

    bool visitedSouth = false;
    // The program returns 77 when it is done; the limit makes a unit that never gets there fail
    // the checks below.
    for (g_timerGame = 1; g_timerGame < 3000 && u->o.script.returnValue != 77; g_timerGame++) {
        Unit_UpdateAll();
        // Looked at after every tick, so passing the tile just below the wall cannot be missed.
        if (Tile_PackedFromPos(u->o.position) == WorldFixture_Tile(22, 22)) visitedSouth = true;
    }
    EXPECT_EQ(u->o.script.returnValue, 77);
    EXPECT_EQ(Tile_PackedFromPos(u->o.position), WorldFixture_Tile(25, 20));
    // Arriving clears the move target, so the unit has nowhere left to go.
    EXPECT_EQ(u->moveTarget, 0);
    EXPECT_TRUE(visitedSouth);   // round the clockwise side
}
