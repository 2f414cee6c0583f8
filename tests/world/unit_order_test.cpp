// Orders, move targets, transport requests, selection, status texts and the
// snapping of clicked tiles.
#include "audio/sound.h"
#include "tests/world/sound_fake.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "tools/scriptasm.h"
#include "tools/stringfile.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>
#include <string>

#include <memory>

// Gives units their orders and checks the state that results: action and script, move target and
// partner links, selection, status text and the tile a click ends up on. Links are encoded
// indices, kept in moveTarget and in script variable 4. Besides the world itself, the tests change
// process-wide state such as the script program, the installed texts, the language and the
// selection type. The order of calls therefore matters, and several of these are put back within
// the test that changes them.
static PackedTile At(int x, int y)
{
    return WorldFixture_Tile(x, y);
}

// The text a unit's status offers to an emptied status line.
static std::string StatusOffered(Unit *unit)
{
    Status_PostMessage(nullptr, -1);
    Unit_ShowStatus(unit);
    // Unit_ShowStatus only queues its message, so the text is read from the next slot and copied
    // before another message can replace it.
    return Status_Peek()->slots[SLOT_NEXT].text;
}

static const ScriptCommand s_noCommands[SCRIPT_COMMAND_SLOTS] = {};

// A unit program whose entry n is a jump to itself at word 100 + n.
struct LoopProgram {
    std::unique_ptr<ScriptImage> image;
    // Initialised before the constructor body runs, so it holds the program that was active before
    // the swap.
    ScriptProgram *saved = g_unitScript;
    LoopProgram()
    {
        ScriptSource source;
        for (uint16_t n = 0; n < UNIT_MAX; n++) source.entries.push_back(static_cast<uint16_t>(100 + n));
        // A word of 0x8000 plus a position is a jump. The first 100 words jump to 0, and the
        // entries start at 100, so the instruction alone tells which type's entry a script was
        // started from.
        source.code.assign(100, 0x8000);
        for (uint16_t n = 0; n < UNIT_MAX; n++) source.code.push_back(static_cast<uint16_t>(0x8000 | (100 + n)));
        image = std::make_unique<ScriptImage>(source, s_noCommands);
        g_unitScript = &image->program;
    }
    // The destructor body runs before the members are destroyed, so g_unitScript stops pointing
    // into the image before the image is freed.
    ~LoopProgram() { g_unitScript = saved; }
};

TEST(UnitOrder, ChangeActionQueuesMidStepAndRestartsTheScript) {
    // The program must be in place before units are made, as creation already sets the script to
    // its type's entry.
    LoopProgram program;
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->o.script.instruction, 100u + UNIT_TANK);
    EXPECT_EQ(u->o.script.variables[0], u->action);

    // Marks variables 1 to 4 with 10, 20, 30 and 40, to show later that a restart of the script
    // leaves them alone.
    for (int v = 1; v < 5; v++) u->o.script.variables[v] = static_cast<uint16_t>(10 * v);
    ASSERT_TRUE(Unit_StartTileMove(u));
    // In the middle of a step an ordinary order waits in nextAction, so the unit does not stop
    // between two tiles.
    Unit_ChangeAction(u, ACTION_MOVE);
    EXPECT_EQ(u->nextAction, ACTION_MOVE);
    EXPECT_NE(u->action, ACTION_MOVE);

    // Stale values that the restart has to replace: the instruction returns to the entry and the
    // delay to 0.
    u->o.script.instruction = 5;
    u->o.script.delay = 9;
    // Dying does not wait for the step: it clears the goal and the queued order, for which 0xFF
    // means none.
    Unit_ChangeAction(u, ACTION_DIE);
    EXPECT_EQ(u->action, ACTION_DIE);
    EXPECT_EQ(u->nextAction, 0xFF);
    EXPECT_EQ(u->stepGoal, (WorldPos{0, 0}));
    EXPECT_EQ(u->o.script.instruction, 100u + UNIT_TANK);
    EXPECT_EQ(u->o.script.delay, 0);
    EXPECT_EQ(u->o.script.variables[0], ACTION_DIE);
    for (int v = 1; v < 5; v++) EXPECT_EQ(u->o.script.variables[v], 10 * v);

    // A dying unit takes no further order, Destruct included; numbers past
    // the table are no order.
    Unit_ChangeAction(u, ACTION_DESTRUCT);
    EXPECT_EQ(u->action, ACTION_DIE);
    Unit *v = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 10);
    ASSERT_NE(v, nullptr);
    uint8_t before = v->action;
    for (uint8_t bad : {14, 100, 254, 255}) Unit_ChangeAction(v, bad);
    EXPECT_EQ(v->action, before);
}

TEST(UnitOrder, SetMoveTargetResolvesTiles) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    Unit *other = WorldFixture_Unit(UNIT_TRIKE, 2, 15, 10);
    Unit *harvester = WorldFixture_Unit(UNIT_HARVESTER, 0, 30, 30);
    Structure *refinery = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 35, 30);
    Structure *enemyRefinery = WorldFixture_Structure(STRUCTURE_REFINERY, 2, 40, 30);
    ASSERT_TRUE(u && other && harvester && refinery && enemyRefinery);

    u->route[0] = 3;
    Unit_SetMoveTarget(u, Index_Make(At(10, 10), INDEX_TILE));
    // The tank's own tile stays a tile and is not turned into a target on the tank itself.
    EXPECT_EQ(u->moveTarget, Index_Make(At(10, 10), INDEX_TILE));
    EXPECT_EQ(u->route[0], 0xFF);
    // A tile held by another unit becomes that unit, so the order follows the unit and not the
    // place.
    Unit_SetMoveTarget(u, Index_Make(At(15, 10), INDEX_TILE));
    EXPECT_EQ(u->moveTarget, Index_Make(other->o.index, INDEX_UNIT));
    // The same target again changes nothing, the route included.
    u->route[0] = 2;
    Unit_SetMoveTarget(u, Index_Make(other->o.index, INDEX_UNIT));
    EXPECT_EQ(u->route[0], 2);

    Unit_SetMoveTarget(harvester, Index_Make(At(35, 30), INDEX_TILE));
    EXPECT_EQ(harvester->moveTarget, Index_Make(refinery->o.index, INDEX_STRUCTURE));
    // For a Harvester and a refinery of its own house, the move order also links the two, each
    // holding the other in variable 4.
    EXPECT_EQ(harvester->o.script.variables[4], Index_Make(refinery->o.index, INDEX_STRUCTURE));
    EXPECT_EQ(refinery->o.script.variables[4], Index_Make(harvester->o.index, INDEX_UNIT));
    // An enemy structure can be the target, but no partner link is made.
    Unit_SetMoveTarget(u, Index_Make(enemyRefinery->o.index, INDEX_STRUCTURE));
    EXPECT_EQ(u->o.script.variables[4], 0);
}

TEST(UnitOrder, DispatchTakesTheLastIdleCarryallOrMakesOne) {
    WorldFixture_Reset(0);
    // Carryalls do not count against the cap, so with a cap of 0 they can be made while ground
    // units cannot.
    House_PoolGet(1)->unitCountMax = 0;
    Unit *a = WorldFixture_Unit(UNIT_CARRYALL, 1, 5, 5);
    Unit *b = WorldFixture_Unit(UNIT_CARRYALL, 1, 6, 5);
    Unit *busy = WorldFixture_Unit(UNIT_CARRYALL, 1, 7, 5);
    ASSERT_TRUE(a && b && busy);
    // A unit with a move target is not idle, so the last Carryall is passed over and b is the last
    // one left.
    busy->moveTarget = Index_Make(At(1, 1), INDEX_TILE);
    b->route[0] = 4;
    EncodedIndex dest = Index_Make(At(20, 20), INDEX_TILE);
    EXPECT_EQ(Unit_DispatchIdleOfType(UNIT_CARRYALL, 1, dest, 0), b);
    EXPECT_EQ(b->moveTarget, dest);
    // The target is set without Unit_SetMoveTarget's reset of the route, so the 4 is still there.
    EXPECT_EQ(b->route[0], 4);
    EXPECT_EQ(b->o.script.variables[4], dest);

    WorldFixture_Reset(0);
    House_PoolGet(1)->unitCountMax = 0;
    // The last argument permits making a new unit. Without it nothing is found, and with it a tank
    // is still not made.
    EXPECT_EQ(Unit_DispatchIdleOfType(UNIT_CARRYALL, 1, dest, 0), nullptr);
    EXPECT_EQ(Unit_DispatchIdleOfType(UNIT_TANK, 1, dest, 1), nullptr);
    Unit *made = Unit_DispatchIdleOfType(UNIT_CARRYALL, 1, dest, 1);
    ASSERT_NE(made, nullptr);
    // The new Carryall starts in the map's corner facing south-east, which is into the map.
    EXPECT_EQ(made->o.position, (WorldPos{0, 0}));
    EXPECT_TRUE(made->o.flags.byScenario);
    EXPECT_EQ(made->orientation[0].currentDirection, 96);
}

TEST(UnitSelect, SelectionVoiceModesAndUnseenUnits) {
    WorldFixture_Reset(0);
    g_selectionType = 4;
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 0, 10, 10);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 12, 10);
    Unit *enemy = WorldFixture_Unit(UNIT_TANK, 2, 14, 10);
    ASSERT_TRUE(soldier && tank && enemy);
    Unit_SetSelected(soldier);
    EXPECT_EQ(g_selectedUnit, soldier);
    EXPECT_EQ(g_soundLastVoice, 18);
    // Selecting a unit changes the selection type from 4 to 3, and losing the selection changes it
    // back to 4.
    EXPECT_EQ(g_selectionType, 3);
    Unit_SetSelected(tank);
    EXPECT_EQ(g_soundLastVoice, 19);
    EXPECT_EQ(g_selectedUnit, tank);

    // A unit no house has seen cannot be selected, and trying to also drops the current selection.
    // With g_debugGame set it can.
    enemy->o.seenByHouses = 0;
    Unit_SetSelected(enemy);
    EXPECT_EQ(g_selectedUnit, nullptr);
    EXPECT_EQ(g_selectionType, 4);
    g_debugGame = 1;
    Unit_SetSelected(enemy);
    EXPECT_EQ(g_selectedUnit, enemy);
    g_debugGame = 0;

    // A dying unit of the player's is let go, targeting included.
    Unit_SetSelected(tank);
    // Puts the tank in the middle of choosing a target, so that its release has to clear the
    // targeting unit and action as well as the selection.
    g_selectionType = 1;
    g_targetingUnit = tank;
    Unit_ReleaseFromPlayer(tank);
    EXPECT_FALSE(tank->o.flags.allocated);
    EXPECT_EQ(g_targetingUnit, nullptr);
    EXPECT_EQ(g_targetingAction, 0xFFFF);
    EXPECT_EQ(g_selectedUnit, nullptr);
}

TEST(UnitStatus, HarvesterTextsAndLanguageOrder) {
    // Empty texts would move the later ones down: every number holds one.
    std::vector<std::string> texts(240, "-");
    texts[226] = "Harvester";
    texts[212] = "Tank";
    texts[230] = "Sandworm";
    // The double percent sign prints as one, so text 121 with a load of 7 reads ", t121 7%".
    for (int id = 121; id <= 128; id++) texts[id] = ", t" + std::to_string(id) + " %d%%";
    texts[125] = ", empty %s";   // a conversion without its argument is not read
    StringFile_Install(texts);

    WorldFixture_Reset(0);
    WorldFixture_Paint(20, 20, {"s"});
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 10, 10);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 2, 12, 10);
    Unit *worm = WorldFixture_Unit(UNIT_SANDWORM, 5, 30, 30);
    ASSERT_TRUE(h && tank && worm);

    EXPECT_EQ(StatusOffered(tank), "Vinta Tank.");
    EXPECT_EQ(Status_Peek()->slots[SLOT_NEXT].importance, 2);
    // In French the house name follows the type. English is set again before the next check, as
    // the setting outlives the call.
    g_settings.language = LANGUAGE_FRENCH;
    EXPECT_EQ(StatusOffered(tank), "Tank Vinta.");
    g_settings.language = LANGUAGE_ENGLISH;
    // The Sandworm is shown without its house.
    EXPECT_EQ(StatusOffered(worm), "Sandworm.");

    struct Case {
        uint8_t action, load;
        int x, y;
        EncodedIndex moveTarget, partner;
        const char *text;
    };
    // Action, load, tile, move target and partner together pick the text. On the painted tile a
    // harvesting unit gets t122, and the same unit with a partner gets t124. With no load, no
    // target and no partner it gets 125, whose format is refused, leaving the name alone.
    const Case cases[] = {
        {ACTION_STOP, 0, 10, 10, 0, 0, "Brevanoth Harvester."},                     // 125, refused
        {ACTION_MOVE, 100, 10, 10, 0x8003, 0, "Brevanoth Harvester, t123 100%."},
        {ACTION_HARVEST, 40, 20, 20, 0, 0, "Brevanoth Harvester, t122 40%."},
        {ACTION_HARVEST, 40, 20, 20, 0, 0x8001, "Brevanoth Harvester, t124 40%."},
        {ACTION_STOP, 0, 10, 10, 0, 0x8001, "Brevanoth Harvester, t128 0%."},
        {ACTION_STOP, 7, 10, 10, 0, 0, "Brevanoth Harvester, t121 7%."},
    };
    for (const Case &c : cases) {
        h->action = c.action;
        h->load = c.load;
        h->o.position = Tile_PackedToCentre(At(c.x, c.y));
        h->moveTarget = c.moveTarget;
        h->o.script.variables[4] = c.partner;
        EXPECT_EQ(StatusOffered(h), c.text);
    }
    String_Uninit();
}

TEST(UnitSnap, NeighbourOrderAndEdges) {
    WorldFixture_Reset(0);
    // Tile numbers run on from row to row: (0, 5) is 5 * 64 = 320, and one less is 319, which is
    // (63, 4).
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 63, 4);
    ASSERT_NE(u, nullptr);
    // The west neighbour of (0, 5) is (63, 4): the rows wrap, on purpose.
    EXPECT_EQ(Unit_SnapTileToUnit(At(0, 5)), At(63, 4));
    EXPECT_EQ(Unit_SnapTileToUnit(At(63, 4)), At(63, 4));
    EXPECT_EQ(Unit_SnapTileToUnit(At(30, 30)), At(30, 30));
    // The first and last tiles have neighbours outside 0 to 4095; those must be skipped, and the
    // tile comes back unchanged.
    EXPECT_EQ(Unit_SnapTileToUnit(0), 0);
    EXPECT_EQ(Unit_SnapTileToUnit(4095), 4095);

    // West wins over the others.
    Unit *w = WorldFixture_Unit(UNIT_TRIKE, 0, 19, 20);
    Unit *n = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 19);
    ASSERT_TRUE(w && n);
    EXPECT_EQ(Unit_SnapTileToUnit(At(20, 20)), At(19, 20));

    // With selection type 2 a click is taken as it is, even with units next to it.
    g_selectionType = 2;
    EXPECT_EQ(Unit_SnapTileToUnit(At(20, 20)), At(20, 20));
    // Back to 4, the type that snaps, so that the following results come from the tile alone.
    g_selectionType = 4;
    WorldFixture_Paint(20, 20, {"B"});
    EXPECT_EQ(Unit_SnapTileToUnit(At(20, 20)), At(20, 20));
    // Repainted so that the structure is the only reason left for not snapping.
    WorldFixture_Paint(20, 20, {"."});
    ASSERT_NE(WorldFixture_Structure(STRUCTURE_WINDTRAP, 0, 20, 20), nullptr);
    EXPECT_EQ(Unit_SnapTileToUnit(At(20, 20)), At(20, 20));
}
