// The unit loop: its timers, script budgets, deletions during a pass, queued
// orders, the debug switch, and the same world from the same input.
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/viewport.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/map.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Probe fills both maps during a pass and the tests read them afterwards. Reading with [] inserts
// a zero, so a unit whose script never ran reads as 0 calls.
std::map<uint16_t, int> s_calls;   // probe calls by unit index
std::map<uint16_t, uint16_t> s_lastAction;

// Depends on the loop pointing g_scriptUnit at the running unit before its script starts; the
// ScriptState argument is not used.
uint16_t Probe(ScriptState *)
{
    s_calls[g_scriptUnit->o.index]++;
    // variables[0] holds the action as the script sees it, which may differ from the unit's action
    // once the pass is over.
    s_lastAction[g_scriptUnit->o.index] = g_scriptUnit->o.script.variables[0];
    return 1;
}

// The script run ends at this call; the loop then counts the delay down before going on with the
// next instruction.
uint16_t WaitTwo(ScriptState *state)
{
    state->delay = 2;
    return 0;
}

// Removes the unit while its own script is still running, the case the loop has to survive.
uint16_t DeleteSelf(ScriptState *)
{
    Unit_Delete(g_scriptUnit);
    return 0;
}

enum { SLOT_PROBE = 1, SLOT_WAIT = 2, SLOT_DELETE = 3 };

ScriptCommand s_commands[SCRIPT_COMMAND_SLOTS];

// Tanks run probe calls without end; Trikes call the probe, wait, and call it
// again; Quads delete themselves.
struct TestProgram {
    // Owns the program that g_unitScript points into, so it must live as long as the loop may run
    // scripts.
    std::unique_ptr<ScriptImage> image;
    // Taken before the constructor body replaces g_unitScript. The destructor puts it back before
    // image is freed, so the global is not left pointing at a dead program.
    ScriptProgram *saved = g_unitScript;
    TestProgram()
    {
        s_commands[SLOT_PROBE] = Probe;
        s_commands[SLOT_WAIT] = WaitTwo;
        s_commands[SLOT_DELETE] = DeleteSelf;
        ScriptAsm a;
        int probes = a.label(), trike = a.label(), quad = a.label();
        a.bind(probes);
        // A hundred calls outlast the runs whose counts are checked: 52 and then 3 make 55, so the
        // jump back takes no share of those counts.
        for (int i = 0; i < 100; i++) a.call(SLOT_PROBE);
        a.jump(probes);
        a.bind(trike).call(SLOT_PROBE).call(SLOT_WAIT).call(SLOT_PROBE);
        a.jump(trike);
        // The probe after the deletion would count a call if the script ran on, so a count of 0
        // proves that it stopped.
        a.bind(quad).call(SLOT_DELETE).call(SLOT_PROBE);
        a.jump(quad);
        ScriptSource source;
        source.code = a.words();
        // Entries are indexed by unit type. They all start at the probe loop, and the two special
        // types are then overridden.
        source.entries.assign(UNIT_MAX, a.offset(probes));
        source.entries[UNIT_TRIKE] = a.offset(trike);
        source.entries[UNIT_QUAD] = a.offset(quad);
        image = std::make_unique<ScriptImage>(source, s_commands);
        g_unitScript = &image->program;
        // Counts from an earlier test would otherwise be added to, since unit indices are reused.
        s_calls.clear();
    }
    ~TestProgram() { g_unitScript = saved; }
};

// Both ends are included, and the clock is left one past the last tick run: RunTicks(7001, 7019)
// makes 19 passes and leaves 7020.
void RunTicks(uint32_t from, uint32_t to)
{
    for (g_timerGame = from; g_timerGame <= to; g_timerGame++) Unit_UpdateAll();
}

} // namespace

TEST(UnitLoop, TurningFollowsTheGameSpeedAndMovementDoesNot) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 40, 40, 0);
    ASSERT_NE(u, nullptr);
    struct Case {
        uint16_t gameSpeed;
        uint32_t start;
        int turns;
    };
    // Each case covers 16 ticks. Speed 4 turns 8 times, once in 2 ticks, and ends at direction 32;
    // speed 2 turns once in 4 ticks, speed 0 once in 8. The target of 120 is out of reach, so it
    // cannot cut the count short. Starts rise so that the due times left by one case have passed
    // before the next.
    for (Case c : {Case{4, 1000, 8}, Case{0, 2000, 2}, Case{2, 3000, 4}}) {
        g_gameOptions.gameSpeed = c.gameSpeed;
        u->orientation[0].currentDirection = 0;
        Unit_TurnTo(u, 120, false, 0);
        RunTicks(c.start, c.start + 15);
        EXPECT_EQ(u->orientation[0].currentDirection, 4 * c.turns) << c.gameSpeed;
    }
}

TEST(UnitLoop, ScriptBudgetDependsOnTheView) {
    TestProgram program;
    WorldFixture_Reset(0);
    // With the view at tile 0 the unit at 5,5 is inside it and the one at 40,40 is outside.
    g_tacticalPosNext = 0;
    Unit *seen = WorldFixture_Unit(UNIT_TANK, 0, 5, 5);
    Unit *away = WorldFixture_Unit(UNIT_TANK, 0, 40, 40);
    ASSERT_TRUE(seen && away);
    g_timerGame = 5000;
    Unit_UpdateAll();
    EXPECT_EQ(s_calls[seen->o.index], 52);
    EXPECT_EQ(s_calls[away->o.index], 3);
    EXPECT_EQ(away->o.script.variables[3], g_playerHouseId);

    // Scrolled over, the other one gets the long run.
    g_tacticalPosNext = static_cast<PackedTile>(35 * 64 + 35);
    s_calls.clear();
    // Five ticks on, the next script pass is due.
    g_timerGame = 5005;
    Unit_UpdateAll();
    EXPECT_EQ(s_calls[seen->o.index], 3);
    EXPECT_EQ(s_calls[away->o.index], 52);
}

// Passes fall at 100, 105, 110 and 115. The first probes once and sets the delay to 2, the next
// two bring it to 1 and 0, and the fourth runs the script again.
TEST(UnitLoop, ADelayEndsTheRunAndFallsOncePerScriptPass) {
    TestProgram program;
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TRIKE, 0, 5, 5);
    ASSERT_NE(u, nullptr);
    g_timerGame = 100;
    Unit_UpdateAll();
    EXPECT_EQ(s_calls[u->o.index], 1);
    EXPECT_EQ(u->o.script.delay, 2);
    RunTicks(101, 104);   // no script pass due
    EXPECT_EQ(u->o.script.delay, 2);
    g_timerGame = 105;
    Unit_UpdateAll();
    EXPECT_EQ(u->o.script.delay, 1);
    g_timerGame = 110;
    Unit_UpdateAll();
    // The pass that brings the delay to 0 does not run the script as well; that waits for the next
    // one.
    EXPECT_EQ(u->o.script.delay, 0);
    EXPECT_EQ(s_calls[u->o.index], 1);
    g_timerGame = 115;
    Unit_UpdateAll();
    // One call from tick 100, then the probe after the wait, the jump, and the probe at the top
    // make 3 before the next wait stops the run.
    EXPECT_EQ(s_calls[u->o.index], 3);   // probe, wait... probe again after the jump
}

// The quad deletes itself between two tanks. The tank right after it loses this pass, the one
// after that does not, and the lost turn is not made up: the next pass gives the usual 52 calls,
// not 104.
TEST(UnitLoop, AUnitDeletedInItsTurnSkipsTheNextOne) {
    TestProgram program;
    WorldFixture_Reset(0);
    Unit *first = WorldFixture_Unit(UNIT_TANK, 0, 5, 5);
    Unit *quad = WorldFixture_Unit(UNIT_QUAD, 0, 6, 5);
    Unit *skipped = WorldFixture_Unit(UNIT_TANK, 0, 7, 5);
    Unit *last = WorldFixture_Unit(UNIT_TANK, 0, 8, 5);
    ASSERT_TRUE(first && quad && skipped && last);
    g_timerGame = 200;
    Unit_UpdateAll();
    EXPECT_FALSE(quad->o.flags.used);
    EXPECT_EQ(s_calls[quad->o.index], 0);
    EXPECT_EQ(s_calls[first->o.index], 52);
    EXPECT_EQ(s_calls[skipped->o.index], 0);
    EXPECT_EQ(s_calls[last->o.index], 52);
    g_timerGame = 205;
    Unit_UpdateAll();
    EXPECT_EQ(s_calls[skipped->o.index], 52);
}

TEST(UnitLoop, AQueuedOrderWaitsForTheStepAndFollowsTheScript) {
    TestProgram program;
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 5, 5, 64);
    ASSERT_NE(u, nullptr);
    uint8_t first = u->action;
    ASSERT_TRUE(Unit_StartTileMove(u));
    // The unit is between tiles, so the order goes into nextAction and the current action stays.
    Unit_ChangeAction(u, ACTION_MOVE);
    ASSERT_EQ(u->nextAction, ACTION_MOVE);

    uint32_t t = 300;
    // The limit on t keeps a step that never finishes from hanging the test; the checks after the
    // loop would then fail.
    while (u->stepGoal != WorldPos{0, 0} && t < 1000) {
        g_timerGame = t++;
        Unit_UpdateAll();
        // Checked only while the step is unfinished, because the pass that ends it may already
        // change the action.
        if (u->stepGoal != WorldPos{0, 0}) {
            EXPECT_EQ(u->action, first);
        }
    }
    // No pass runs between the end of the step and this check, so the order was applied in the
    // very pass that cleared stepGoal. 0xFF then marks an empty queue.
    EXPECT_EQ(u->action, ACTION_MOVE);
    EXPECT_EQ(u->nextAction, 0xFF);

    // In the pass that applies it the script still ran for the old order.
    u->nextAction = ACTION_AREA_GUARD;
    s_calls.clear();
    g_timerGame = 2000;
    Unit_UpdateAll();
    EXPECT_EQ(s_lastAction[u->o.index], ACTION_MOVE);
    EXPECT_EQ(u->action, ACTION_AREA_GUARD);
    // The script's copy is renewed along with the action, ready for its next run.
    EXPECT_EQ(u->o.script.variables[0], ACTION_AREA_GUARD);
}

// The loop's due times are never reset, so each run starts later on the
// game clock, as a new game does.
static uint64_t RunWorld(uint32_t start)
{
    WorldFixture_Reset(0);
    WorldFixture_Paint(10, 10, {"..r..", ".dd..", "..s.S"});
    const uint8_t types[] = {UNIT_TANK, UNIT_TRIKE, UNIT_HARVESTER, UNIT_SOLDIER, UNIT_CARRYALL};
    for (int i = 0; i < 10; i++) {
        // The cast wraps the facing at 256: unit 7 gets 259, which becomes 3.
        Unit *u = WorldFixture_Unit(types[i % 5], static_cast<uint8_t>(i % 3), 10 + 2 * i, 12, static_cast<uint8_t>(37 * i));
        if (u == nullptr) continue;
        u->blinkCounter = 5;
        Unit_StartTileMove(u);
    }
    for (g_timerGame = start; g_timerGame < start + 400; g_timerGame++) {
        Unit_UpdateAll();
        // Reorders g_unitList between passes, so the digest also covers the effect of the drawing
        // order on the loop.
        Unit_SortForDrawing();
        for (uint16_t i = 0; i < g_unitCount; i++) {
            Unit *u = g_unitList[i];
            // Counted from start, not from the clock itself: 10000 and 20000 leave different
            // remainders by 7, so the two runs would otherwise restart their moves on different
            // ticks.
            if (u->stepGoal == WorldPos{0, 0} && (g_timerGame - start) % 7 == 0) Unit_StartTileMove(u);
        }
    }
    return WorldFixture_Digest();
}

TEST(UnitLoop, SameInputSameWorld) {
    uint64_t first = RunWorld(10000);
    uint64_t second = RunWorld(20000);
    EXPECT_EQ(first, second);
    WorldFixture_Reset(0);
    // Guards against a digest that comes out the same for every world, which would make the
    // equality above worthless.
    EXPECT_NE(WorldFixture_Digest(), first);
}

TEST(UnitLoop, DebugScenarioStopsEverything) {
    TestProgram program;
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 5, 5, 64);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(Unit_StartTileMove(u));
    Unit_TurnTo(u, 10, false, 1);
    g_debugScenario = 1;
    // Taken with a step and a turn both under way, so any movement, turning or script effect in
    // the 100 passes would show.
    uint64_t before = WorldFixture_Digest();
    RunTicks(1, 100);
    EXPECT_EQ(WorldFixture_Digest(), before);
    // Holds only because nothing here reads s_calls with [], which would insert an entry.
    EXPECT_TRUE(s_calls.empty());
}

TEST(UnitLoop, SmokeAndWalkingAnimations) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 40, 40);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 0, 10, 40, 64);
    ASSERT_TRUE(tank && soldier);
    tank->o.flags.isSmoking = 1;
    g_timerGame = 4000;
    Unit_UpdateAll();
    EXPECT_EQ(tank->animFrame, 1);
    // Three more passes hold this frame, so a frame lasts four.
    EXPECT_EQ(tank->animTimer, 3);
    EXPECT_EQ(soldier->animFrame, 0);   // standing soldiers do not walk

    // One frame every fourth animation pass, until the smoke ends past 32.
    int passes = 1;
    // Steps of 5 ticks make an animation pass due each time. passes starts at 1 for the one at
    // tick 4000.
    for (g_timerGame = 4005; tank->o.flags.isSmoking && passes < 500; g_timerGame += 5, passes++) Unit_UpdateAll();
    // Frame 1 comes in pass 1 and frame n in pass 1 + 4 * (n - 1). Frame 33 would come in pass
    // 129, where the smoke stops and the frame returns to 0.
    EXPECT_EQ(passes, 1 + 32 * 4);
    EXPECT_EQ(tank->animFrame, 0);

    ASSERT_TRUE(Unit_StartTileMove(soldier));
    // An expired timer lets the next pass change the frame at once.
    soldier->animTimer = 0;
    g_timerGame += 5;
    Unit_UpdateAll();
    EXPECT_EQ(soldier->animFrame, 1);
    // frameDelay is in ticks while the timer counts passes 5 ticks apart, hence the division.
    EXPECT_EQ(soldier->animTimer, g_unitTypeInfo[UNIT_SOLDIER].frameDelay / 5);
}

TEST(UnitLoop, SelfAimingTurretsFollowTheirTargetEveryTwentyTicks) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20, 0);
    Unit *target = WorldFixture_Unit(UNIT_TANK, 2, 30, 20);
    ASSERT_TRUE(tank && target);
    tank->attackTarget = Index_Make(target->o.index, INDEX_UNIT);
    g_timerGame = 7000;
    Unit_UpdateAll();
    // The target is due east, a quarter of the 256 directions.
    EXPECT_EQ(tank->orientation[1].targetDirection, 64);
    EXPECT_GT(tank->orientation[1].turnSpeed, 0);

    // Now due south. The turret keeps its old aim for 19 ticks and corrects it on the twentieth,
    // at 7020.
    target->o.position = Tile_PackedToCentre(WorldFixture_Tile(20, 30));
    RunTicks(7001, 7019);
    EXPECT_EQ(tank->orientation[1].targetDirection, 64);
    RunTicks(7020, 7020);
    // The cast lets 128 compare equal even if the field holds it as -128.
    EXPECT_EQ(static_cast<uint8_t>(tank->orientation[1].targetDirection), 128);
    EXPECT_EQ(tank->orientation[0].currentDirection, 0);   // the body stays
}
