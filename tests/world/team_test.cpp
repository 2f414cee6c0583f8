/*
 * Exercises computer teams in three ways: creating them and switching their actions, running the
 * timed pass over all teams, and calling single script commands directly. The tests that use teams
 * first install a small script program in place of the global one, then reset the world and build
 * teams and units by hand. Commands find their team through a global, and several depend on state
 * left by an earlier one: gathering, for example, measures from the centre that the centre command
 * stored.
 */
#include "frame/game.h"
#include "frame/timer.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/script_team.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <memory>

// Positions in g_teamCommandTable. They must follow the table's order, since Call passes them on
// as plain numbers.
enum Slot {
    SLOT_ADD_CLOSEST = 3, SLOT_UPDATE_CENTRE = 4, SLOT_GATHER = 5, SLOT_ATTACK = 7, SLOT_CHANGE_ACTION = 8,
    SLOT_RESTORE_ACTION = 9,
};

// A team program: Normal (entry 0) loops on one jump, Staging (entry 1)
// calls an empty slot and so fails its step, the others loop like Normal.
struct TeamProgram {
    // Owns the program that g_teamScript points into, so it has to live as long as the pointer is
    // installed.
    std::unique_ptr<ScriptImage> image;
    // This initializer runs before the constructor body, so it still sees the pointer that the
    // body then replaces.
    ScriptProgram *saved = g_teamScript;
    TeamProgram()
    {
        ScriptSource source;
        ScriptAsm code;
        code.word(0x8000);   // 0: jump to itself
        code.call(20);       // 1: no such command
        source.code = code.words();
        // Indexed by team action: a Staging team starts at instruction 1, the others at 0.
        // NewStartsAtTheActionEntry checks these very numbers.
        source.entries = {0, 1, 0, 0, 0};
        image = std::make_unique<ScriptImage>(source, g_teamCommandTable);
        g_teamScript = &image->program;
    }
    // The body runs before the members are destroyed, so the global stops pointing at the image
    // before the image is freed.
    ~TeamProgram() { g_teamScript = saved; }
};

static uint16_t Call(Team *t, int slot, std::initializer_list<uint16_t> args = {})
{
    // The commands take their team from this global. Without the assignment a command would work
    // on the team of the previous call.
    g_scriptTeam = t;
    return ScriptAsm_CallCommand(g_teamCommandTable, slot, &t->script, args);
}

static Unit *Member(Team *t, uint8_t type, int x, int y)
{
    // The unit takes the team's house. A null result from the fixture is passed back without
    // joining, so callers can assert on it.
    Unit *u = WorldFixture_Unit(type, t->houseId, x, y);
    if (u != nullptr) Unit_JoinTeam(u, t);
    return u;
}

static WorldPos TileCorner(int x, int y)
{
    // 256 position units make a tile: tile 20 starts at 5120. This is the tile's corner, not its
    // middle.
    return WorldPos{static_cast<uint16_t>(x << 8), static_cast<uint16_t>(y << 8)};
}

TEST(Team, NewStartsAtTheActionEntry) {
    TeamProgram program;
    WorldFixture_Reset(0);
    Team *t = Team_New(1, TEAM_ACTION_STAGING, MOVEMENT_TRACKED, 2, 5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->action, TEAM_ACTION_STAGING);
    EXPECT_EQ(t->initialAction, TEAM_ACTION_STAGING);
    EXPECT_EQ(t->script.instruction, 1u);
    // The lookup ignores case, as the table spells the name "Kamikaze". Unknown names and null
    // both give -1.
    EXPECT_EQ(Team_ActionFromName("kamikaze"), TEAM_ACTION_KAMIKAZE);
    EXPECT_EQ(Team_ActionFromName("Nothing"), -1);
    EXPECT_EQ(Team_ActionFromName(nullptr), -1);

    Call(t, SLOT_CHANGE_ACTION, {TEAM_ACTION_NORMAL});
    EXPECT_EQ(t->action, TEAM_ACTION_NORMAL);
    EXPECT_EQ(t->script.instruction, 0u);
    // Restoring goes back to initialAction, which the change to Normal left alone, and moves the
    // script to that action's entry again.
    Call(t, SLOT_RESTORE_ACTION);
    EXPECT_EQ(t->action, TEAM_ACTION_STAGING);
    EXPECT_EQ(t->script.instruction, 1u);

    // Starts at 1 because the team above already holds a slot. Once the pool is full, Team_New
    // returns null.
    for (int i = 1; i < TEAM_POOL_SIZE; i++) ASSERT_NE(Team_New(1, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(Team_New(1, 0, 0, 0, 1), nullptr);
}

TEST(Team, PassCadenceAndSightedHousesOnly) {
    TeamProgram program;
    WorldFixture_Reset(0);
    Team *quiet = Team_New(3, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 0, 5);
    Team *awake = Team_New(2, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 0, 5);
    quiet->script.delay = 10;
    awake->script.delay = 10;
    // The other house stays unsighted, so its team serves as the control: its delay must remain 10
    // while this one loses 1 with every pass.
    House_PoolGet(2)->flags.enemySighted = 1;

    // Draws the byte the pass is going to draw, then seeds again with the same value so that the
    // pass gets it too.
    Random_SeedShift(0x2345);
    uint8_t r = Random_ShiftByte();
    Random_SeedShift(0x2345);
    g_timerGame = 1000;
    Team_UpdateAll();
    EXPECT_EQ(quiet->script.delay, 10);
    EXPECT_EQ(awake->script.delay, 9);
    // The next pass comes 5 to 12 ticks later, depending on the low three bits of the byte. One
    // tick before that nothing may move; on the tick itself the delay drops again.
    uint32_t due = 1000 + 5 + (r & 7);
    g_timerGame = due - 1;
    Team_UpdateAll();
    EXPECT_EQ(awake->script.delay, 9);
    g_timerGame = due;
    Team_UpdateAll();
    EXPECT_EQ(awake->script.delay, 8);
}

TEST(Team, FailedStepEndsThePassWithoutTheEnhancedRules) {
    for (bool enhanced : {false, true}) {
        TeamProgram program;
        WorldFixture_Reset(0);
        g_enhancedRules = enhanced;
        // Created before the other team, as the test needs the failing one to be stepped first.
        Team *failing = Team_New(1, TEAM_ACTION_STAGING, MOVEMENT_TRACKED, 0, 5);
        Team *after = Team_New(1, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 0, 5);
        ASSERT_TRUE(failing && after);
        // Shows whether the pass got this far: reaching the team takes 1 off, leaving 2, and a 3
        // means it was not stepped.
        after->script.delay = 3;
        House_PoolGet(1)->flags.enemySighted = 1;
        g_timerGame = enhanced ? 5000 : 1000;   // the pass timer outlives the fixture's clock reset
        Team_UpdateAll();
        EXPECT_EQ(after->script.delay, enhanced ? 2 : 3) << "enhanced " << enhanced;
    }
}

TEST(Team, AddClosestUnit) {
    struct Case {
        const char *what;
        bool freeUnit;
        uint16_t otherMin;          // the other team's minimum; it has 2 members
        uint8_t excludedType;       // UNIT_INVALID: the free unit is a Tank
        bool byScenario;
        bool full;
        const char *taken;          // "free", "member" or ""
    };
    // The other team's minimum decides whether its near member may be taken: with 2 members, a
    // minimum of 2 offers it and a minimum of 1 does not. The rows that expect the free unit to be
    // refused use 1, so the member cannot step in and hide the result.
    const Case cases[] = {
        {"a free unit before a nearer member", true, 2, UNIT_INVALID, true, false, "free"},
        {"a member of a team at its minimum", false, 2, UNIT_INVALID, true, false, "member"},
        {"not from a team above its minimum", false, 1, UNIT_INVALID, true, false, ""},
        {"no Saboteur", true, 1, UNIT_SABOTEUR, true, false, ""},
        {"no other movement type", true, 1, UNIT_TRIKE, true, false, ""},
        {"only units of the scenario", true, 1, UNIT_INVALID, false, false, ""},
        {"a full team takes none", true, 2, UNIT_INVALID, true, true, ""},
    };
    for (const Case &c : cases) {
        TeamProgram program;
        WorldFixture_Reset(0);
        // A maximum of 0 makes the team full without giving it any members.
        Team *t = Team_New(1, TEAM_ACTION_NORMAL, g_unitTypeInfo[UNIT_TANK].movementType, 0, c.full ? 0 : 3);
        Team *other = Team_New(1, TEAM_ACTION_NORMAL, g_unitTypeInfo[UNIT_TANK].movementType, c.otherMin, 5);
        t->position = TileCorner(20, 20);
        Unit *near = Member(other, UNIT_TANK, 21, 20);
        Unit *far = Member(other, UNIT_TANK, 40, 40);
        near->o.flags.byScenario = 1;
        // Never eligible, which leaves the near tank as the one member that can be taken.
        far->o.flags.byScenario = 0;
        Unit *freeUnit = nullptr;
        if (c.freeUnit) {
            // At 5 tiles from the team it is farther off than the near member at 1 tile, so the
            // first case shows that being free outranks being close.
            freeUnit = WorldFixture_Unit(static_cast<uint8_t>(c.excludedType == UNIT_INVALID ? uint8_t{UNIT_TANK} : c.excludedType), 1, 25, 20);
            ASSERT_NE(freeUnit, nullptr) << c.what;
            freeUnit->o.flags.byScenario = c.byScenario;
        }
        if (!c.byScenario) near->o.flags.byScenario = 0;

        uint16_t result = Call(t, SLOT_ADD_CLOSEST);
        std::string taken;
        if (freeUnit != nullptr && Unit_TeamOf(freeUnit) == t) taken = "free";
        if (Unit_TeamOf(near) == t) taken = "member";
        EXPECT_EQ(taken, c.taken) << c.what;
        // The 2 matches the room left after the unit has joined: a maximum of 3 less one member.
        EXPECT_EQ(result, taken.empty() ? 0 : 2) << c.what;
    }
}

TEST(Team, CentreAndGathering) {
    TeamProgram program;
    WorldFixture_Reset(0);
    Team *t = Team_New(1, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 0, 8);
    EXPECT_EQ(Call(t, SLOT_UPDATE_CENTRE), 0) << "no members";
    Unit *a = Member(t, UNIT_TANK, 16, 20);
    Unit *b = Member(t, UNIT_TANK, 24, 20);
    ASSERT_TRUE(a && b);
    // Tiles 16 and 24 average to 20, and both tanks stand 4 tiles from there.
    EXPECT_EQ(Call(t, SLOT_UPDATE_CENTRE), 4);
    EXPECT_EQ(t->position, TileCorner(20, 20));

    struct Case {
        const char *what;
        int goalX;                  // -1 no move target
        uint16_t distance;
        bool sent;
    };
    // The member stands 4 tiles from the centre. Without a goal, or with one at the centre, it is
    // sent when 4 exceeds the distance. With a goal farther out it gets 2 tiles more: at distance
    // 2 the limit is 4 and it stays, at distance 1 the limit is 3 and it is sent.
    const Case cases[] = {
        {"no goal, beyond the distance", -1, 3, true},
        {"no goal, at the distance", -1, 4, false},
        {"heading for the centre", 20, 3, true},
        {"heading away: two tiles more room", 4, 2, false},
        {"heading away beyond the extra room", 4, 1, true},
    };
    for (const Case &c : cases) {
        Unit *m = Member(t, UNIT_TANK, 16, 24);
        ASSERT_NE(m, nullptr);
        m->o.position = a->o.position;   // 4 tiles west of the centre
        t->memberCount = 1;
        // With a and b gone, m is the one member left to send. The command uses the stored centre
        // at tile 20; a centre worked out afresh would lie on m itself and nobody would be sent.
        Unit_LeaveTeam(b);
        Unit_LeaveTeam(a);
        m->moveTarget = c.goalX < 0 ? 0 : Index_Make(WorldFixture_Tile(c.goalX, 20), INDEX_TILE);
        m->action = ACTION_GUARD;
        uint16_t sent = Call(t, SLOT_GATHER, {c.distance});
        EXPECT_EQ(sent, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(m->action, c.sent ? ACTION_MOVE : ACTION_GUARD) << c.what;
        // Deleted before a and b rejoin, so the next case starts with the same two members.
        Unit_Delete(m);
        Unit_JoinTeam(a, t);
        Unit_JoinTeam(b, t);
    }
}

TEST(Team, AttackTargetLeavesBusyMembersAlone) {
    TeamProgram program;
    WorldFixture_Reset(0);
    Team *t = Team_New(1, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 0, 8);
    Unit *target = WorldFixture_Unit(UNIT_QUAD, 0, 30, 30);
    ASSERT_NE(target, nullptr);
    EncodedIndex v = Index_Make(target->o.index, INDEX_UNIT);
    EXPECT_EQ(Call(t, SLOT_ATTACK), 0) << "no target: nothing";
    t->target = v;
    uint16_t range = g_unitTypeInfo[UNIT_TANK].range;
    // The near members stand range - 1 tiles away, so a range of 1 would put them on the target's
    // own tile.
    ASSERT_GE(range, 2);

    Unit *inside = Member(t, UNIT_TANK, 30 - (range - 1), 30);
    Unit *moving = Member(t, UNIT_TANK, 30, 30 - (range - 1));
    Unit *outside = Member(t, UNIT_TANK, 30 + range + 1, 30);
    Unit *idle = Member(t, UNIT_TANK, 30, 30 + range + 1);
    ASSERT_TRUE(inside && moving && outside && idle);
    // The fourth tank is left out on purpose: it has no attack order yet and shows what the
    // command gives to a member that is free.
    for (Unit *u : {inside, moving, outside}) {
        u->action = ACTION_ATTACK;
        u->attackTarget = v;
    }
    EncodedIndex elsewhere = Index_Make(WorldFixture_Tile(5, 5), INDEX_TILE);
    moving->moveTarget = elsewhere;

    Call(t, SLOT_ATTACK);
    EXPECT_EQ(Index_Kind(inside->moveTarget), INDEX_TILE) << "inside its range without a goal: a new goal";
    EXPECT_LE(Tile_PackedDistance(Index_TileToPacked(inside->moveTarget), WorldFixture_Tile(30, 30)), 1);
    EXPECT_EQ(moving->moveTarget, elsewhere);
    // Already attacking but out of range, it gets no goal from the team. The idle tank, just as
    // far away, receives the action, the target and a goal together.
    EXPECT_EQ(outside->moveTarget, 0);
    EXPECT_EQ(idle->action, ACTION_ATTACK);
    EXPECT_EQ(idle->attackTarget, v);
    EXPECT_NE(idle->moveTarget, 0);
}

TEST(Team, FlankTile) {
    WorldFixture_Reset(0);
    // The result 0 means no tile. Here the distance is too short, while 20 tiles below are enough;
    // a packed tile of 0 as the start is refused as well.
    EXPECT_EQ(Tile_PickFlankTile(WorldFixture_Tile(10, 10), WorldFixture_Tile(20, 10)), 0) << "10 tiles apart";
    EXPECT_EQ(Tile_PickFlankTile(0, WorldFixture_Tile(20, 10)), 0);
    PackedTile flank = Tile_PickFlankTile(WorldFixture_Tile(10, 10), WorldFixture_Tile(30, 10));
    EXPECT_NE(flank, 0);
    EXPECT_TRUE(Map_IsPlayableTile(flank));
    EXPECT_LE(Tile_PackedDistance(flank, WorldFixture_Tile(30, 10)), 1);

    // Reinforcements on a small map arrive outside the playable rectangle:
    // no candidate beside them is playable, and the search still ends.
    g_scenario.mapScale = 2;
    EXPECT_EQ(Tile_PickFlankTile(WorldFixture_Tile(30, 30), WorldFixture_Tile(2, 2)), 0);
    // The scenario is global, so the scale is put back for the tests that follow.
    g_scenario.mapScale = 0;
}
