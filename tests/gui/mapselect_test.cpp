/*
 * Checks how input on the map area and minimap becomes selections, orders, scrolling and building
 * placement. The fixture opens a game screen with its view at tile (10, 10). Tests then either
 * hand single events straight to a widget's handler through Event, or queue clicks with Click and
 * let RunUntil play them through Pass, which runs input, units and drawing in turn. Outcomes are
 * read from shared globals such as g_selectionType, g_selectedUnit and g_tacticalPosNext, which is
 * why the fixture resets the view, the cursor and the game clock before each test.
 */
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/panel.h"
#include "gui/status.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "gui/widget.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gamescreen_sprites.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "tools/test_screens.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tile at the top left of the view; PixelX and PixelY count from it, so the view has to stay
// here for their results to hold.
constexpr int kViewX = 10, kViewY = 10;
constexpr uint16_t LEFT = 65, RELEASE = 0x800;

// Numbered filler makes a wrong string id show up as text such as "s135". Entry 134 and the
// windtrap's name are real words because PlacingAStructure looks for the two combined.
std::vector<std::string> Texts()
{
    std::vector<std::string> t(400);
    for (size_t i = 0; i < t.size(); i++) t[i] = "s" + std::to_string(i);
    t[134] = "No room for %s";
    t[g_structureTypeInfo[STRUCTURE_WINDTRAP].o.nameStringId] = "Windtrap";
    return t;
}

struct MapClicks : testing::Test {
    GameScreenSession *session = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        Game_ResetWorld();   // as before a scenario: the click procedure's times start again
        session = new GameScreenSession(Texts());
        g_tacticalPos = g_tacticalPosNext = WorldFixture_Tile(kViewX, kViewY);
        // 0xFFFF stands for no tile, so a position found here later was set during the test.
        g_mapCursorPosNext = g_mapCursorPos = 0xFFFF;
        g_timerGame = 1000;
    }
    void TearDown() override { delete session; }
    static Widget *W(uint16_t index) { return Widget_FindByIndex(g_gameWidgets, index); }
    // The middle of a 16-pixel tile: tile 12 gives (12 - 10) * 16 + 8 = 40.
    static uint16_t PixelX(int tileX) { return static_cast<uint16_t>((tileX - kViewX) * 16 + 8); }
    // The map view begins 40 pixels down the screen, so tile 12 gives 40 + 32 + 8 = 80.
    static uint16_t PixelY(int tileY) { return static_cast<uint16_t>(40 + (tileY - kViewY) * 16 + 8); }
    // One event handed to a map-area widget as the widget scan hands it over,
    // a few game ticks after the last one.
    static void Event(uint16_t widget, uint8_t event, int x, int y)
    {
        g_timerGame += 5;
        g_mouseClickX = g_mouseX = static_cast<uint16_t>(x);
        g_mouseClickY = g_mouseY = static_cast<uint16_t>(y);
        Widget *w = W(widget);
        // The handler learns what happened from lastEvent, so it must be set before the call.
        w->lastEvent = event;
        EXPECT_TRUE(Viewport_MapAreaClick(w));
    }
    // Widget 43 is the map view. Event 0x01 is a fresh press; elsewhere 0x02 stands for a button
    // still held and 0x08 for a pointer that only rests there.
    static void PressTile(int x, int y) { Event(43, 0x01, PixelX(x), PixelY(y)); }
    // The steps of the playing pass that these clicks travel through.
    static void Pass()
    {
        // A mode requested through g_selectionTypeNext is applied before the widgets run, so they
        // handle this pass's input in the new mode.
        if (g_selectionTypeNext != g_selectionType) GUI_SetSelectionMode(g_selectionTypeNext);
        GFX_SelectScreen(0);
        Widget_ProcessInput(g_gameWidgets);
        if (g_selectionType >= 1 && g_selectionType <= 4) {
            // The cursor follows a selected unit as it walks, except in mode 1, where the player
            // is choosing a target tile.
            if (g_selectedUnit != nullptr && g_selectionType != 1) {
                g_mapCursorPosNext = Tile_PackedFromPos(g_selectedUnit->o.position);
            }
            GUI_PaintSelectionPanel(0);
            Unit_UpdateAll();
            GUI_FrameUpdate(0);
        }
        Timer_WaitForTick();
    }
    // Runs no pass when the tick has already been reached, as in the first RunUntil(60) of the
    // walking loop below.
    static void RunUntil(uint32_t tick)
    {
        while (InputScript_Ticks() < tick) Pass();
    }
    // The pointer moves a tick before the press and the release comes a tick after it: Click(10,
    // ...) moves at 10, presses at 11 and releases at 12.
    static void Click(uint32_t tick, uint16_t x, uint16_t y)
    {
        InputScript_Add({{tick, 0, x, y}, {tick + 1, LEFT, x, y}, {tick + 2, static_cast<uint16_t>(LEFT | RELEASE), x, y}});
    }
};

}  // namespace

// The road of a move order: a click selects the unit, the Move button asks
// for a target, a click on a tile gives it, and the unit's script walks there.
TEST_F(MapClicks, ClickSelectOrderAndTheUnitMoves)
{
    UnitProgram program(kWalkToMoveTargetProgram);
    // A program that failed to build would otherwise only show as a tank that never arrives.
    ASSERT_EQ(program.error, "");
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 12, 12);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(g_unitTypeInfo[UNIT_TANK].o.actions[1], ACTION_MOVE);   // the second button, widget 9
    const PackedTile goal = WorldFixture_Tile(15, 12);

    Click(10, PixelX(12), PixelY(12));
    // This point is on the second action button, which the assertion above ties to Move.
    Click(30, 280, 92);
    Click(50, PixelX(15), PixelY(12));

    // The clicks end at ticks 12, 32 and 52, so stopping at 20, 40 and 60 looks at the state after
    // each one and before the next.
    RunUntil(20);
    EXPECT_EQ(g_selectedUnit, u);
    EXPECT_EQ(g_selectionType, 3);
    RunUntil(40);
    // Mode 3 has a unit selected and mode 1 waits for a target. Meanwhile the order is kept in
    // g_targetingUnit and g_targetingAction, and the tile click passes it to the unit.
    EXPECT_EQ(g_selectionType, 1);
    EXPECT_EQ(g_targetingUnit, u);
    EXPECT_EQ(g_targetingAction, ACTION_MOVE);
    RunUntil(60);
    EXPECT_EQ(g_selectionType, 3);
    EXPECT_EQ(g_targetingUnit, nullptr);
    EXPECT_EQ(u->action, ACTION_MOVE);
    // The position is looked at every 20 ticks, and the limit of 1500 turns a stuck unit into a
    // failure instead of an endless loop.
    for (uint32_t tick = 60; tick < 1500 && Tile_PackedFromPos(u->o.position) != goal; tick += 20) RunUntil(tick);
    EXPECT_EQ(Tile_PackedFromPos(u->o.position), goal);
}

TEST_F(MapClicks, VeiledTilesSelectNothing)
{
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 12, 12);
    ASSERT_NE(u, nullptr);
    // The same tile is pressed twice with only its overlay changed, so the veil alone accounts for
    // the different results.
    g_mapTiles[WorldFixture_Tile(12, 12)].overlayTileId = g_tileIdVeiled;
    PressTile(12, 12);
    EXPECT_EQ(g_selectedUnit, nullptr);
    g_mapTiles[WorldFixture_Tile(12, 12)].overlayTileId = 0;
    PressTile(12, 12);
    EXPECT_EQ(g_selectedUnit, u);
    EXPECT_EQ(g_selectionType, 3);
    PressTile(14, 14);   // bare ground keeps the selection
    EXPECT_EQ(g_selectedUnit, u);
}

TEST_F(MapClicks, AttackSnapsToTheUnitBesideTheClick)
{
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 12, 12);
    Unit *enemy = WorldFixture_Unit(UNIT_TRIKE, 1, 16, 12);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(enemy, nullptr);
    Unit_SetSelected(u);
    // Sets up by hand what pressing an attack button would leave: the unit and its action first,
    // then the mode that waits for a target.
    g_targetingUnit = u;
    g_targetingAction = ACTION_ATTACK;
    GUI_SetSelectionMode(1);
    // One tile south of the enemy at (16, 12). The target must still be the encoded index of the
    // unit, not the bare tile that was clicked.
    PressTile(16, 13);
    EXPECT_EQ(u->action, ACTION_ATTACK);
    EXPECT_EQ(u->attackTarget, Index_Make(enemy->o.index, INDEX_UNIT));
    EXPECT_EQ(enemy->blinkCounter, 8);
    EXPECT_EQ(g_selectionType, 3);
    EXPECT_EQ(g_targetingAction, 0xFFFF);
}

TEST_F(MapClicks, EdgesScrollByTheClock)
{
    struct Case {
        uint16_t mode;
        uint16_t autoScroll;
        uint8_t event;
        std::vector<uint32_t> scrolls;   // ticks after the pointer changed
    };
    const Case cases[] = {
        {2, 0, 0x08, {21, 32, 43}},   // resting: 21 ticks, then every 11
        {4, 0, 0x08, {}},             // not in the normal mode without auto-scroll
        {4, 1, 0x08, {21, 32, 43}},
        {4, 0, 0x02, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45}},   // held: every 3 ticks
    };
    for (const Case &c : cases) {
        // The event is a uint8_t, which a stream would print as a character without the int
        // conversion.
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.autoScroll << " " << int(c.event));
        g_selectionType = c.mode;
        g_gameOptions.autoScroll = c.autoScroll;
        g_selectionModeChanged = 0;
        // Starting from sprite 0 makes every case begin with a pointer change, to the sprite 1
        // checked after the loop.
        g_cursorSpriteId = 0;
        // The jump of 100 ticks puts each case well past the scroll times of the one before.
        const uint32_t start = g_timerGame += 100;
        std::vector<uint32_t> scrolls;
        for (uint32_t t = start; t <= start + 45; t++) {
            g_timerGame = t;
            // The view is put back each tick so that a scroll shows as a difference. It also keeps
            // the held case, with 16 scrolls, from running out of the 10 rows above the view.
            g_tacticalPos = g_tacticalPosNext = WorldFixture_Tile(kViewX, kViewY);
            W(39)->lastEvent = c.event;
            g_mouseX = 100;
            g_mouseY = 30;
            Viewport_MapAreaClick(W(39));
            if (g_tacticalPosNext != g_tacticalPos) {
                // A packed tile is y * 64 + x, so one row north is 64 less: 650 for (10, 10)
                // becomes 586.
                EXPECT_EQ(g_tacticalPosNext, g_tacticalPos - 64);   // north
                scrolls.push_back(t - start);
            }
        }
        EXPECT_EQ(g_cursorSpriteId, 1);
        EXPECT_EQ(scrolls, c.scrolls);
    }
}

TEST_F(MapClicks, MinimapPressCentresDragFollowsAndAModeChangeWaitsForAPress)
{
    const MapPlayArea r = Map_PlayArea();
    g_selectionModeChanged = 1;
    Event(44, 0x02, 256 + 30, 136 + 20);   // still held from before the change
    EXPECT_EQ(g_tacticalPosNext, WorldFixture_Tile(kViewX, kViewY));

    Event(44, 0x01, 256 + 30, 136 + 20);
    EXPECT_EQ(g_selectionModeChanged, 0);
    // Map_CentreViewportOn writes the same global, so the result of the press is saved before the
    // expected view is computed with it.
    PackedTile centred = g_tacticalPosNext;
    // The minimap square starts at pixel (256, 136) and shows one tile per pixel, so an offset of
    // (30, 20) means that many tiles from the play area's corner.
    Map_CentreViewportOn(static_cast<PackedTile>((r.y + 20) * 64 + r.x + 30));
    EXPECT_EQ(centred, g_tacticalPosNext);

    Event(44, 0x02, 256 + 40, 136 + 25);
    Map_CentreViewportOn(static_cast<PackedTile>((r.y + 25) * 64 + r.x + 40));
    centred = g_tacticalPosNext;
    Event(44, 0x02, 256 + 40, 136 + 25);
    EXPECT_EQ(g_tacticalPosNext, centred);

    // The capture holds outside the square: the position is clamped into it.
    Event(44, 0x02, 100, 250);
    // x 100 is left of the square and becomes its first column; y 250 is 114 rows below its top
    // and becomes its last row.
    const PackedTile clamped = g_tacticalPosNext;
    Map_CentreViewportOn(static_cast<PackedTile>((r.y + r.height - 1) * 64 + r.x));
    EXPECT_EQ(clamped, g_tacticalPosNext);
}

// The cycle here is a, b, then the structure. The unit seen by no house and the one outside the
// view at (40, 40) are passed over. With nothing selected, going forward starts at the second
// entry and going backward at the last.
TEST_F(MapClicks, CycleSelectsTheSecondForwardAndTheLastBackward)
{
    Unit *a = WorldFixture_Unit(UNIT_TANK, 0, 11, 11);
    Unit *b = WorldFixture_Unit(UNIT_TRIKE, 0, 13, 11);
    Unit *hidden = WorldFixture_Unit(UNIT_TANK, 1, 15, 11);
    Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, 0, 18, 14);
    Unit *outside = WorldFixture_Unit(UNIT_TANK, 0, 40, 40);
    ASSERT_TRUE(a && b && hidden && s && outside);
    hidden->o.seenByHouses = 0;
    s->o.seenByHouses = 1;

    Map_CycleSelection(1);
    EXPECT_EQ(g_selectedUnit, b);
    Map_CycleSelection(1);
    EXPECT_EQ(g_selectedUnit, nullptr);   // on to the structure
    EXPECT_EQ(g_mapCursorPosNext, WorldFixture_Tile(18, 14));
    Map_CycleSelection(1);
    EXPECT_EQ(g_selectedUnit, a);   // round to the first
    Map_CycleSelection(0);
    EXPECT_EQ(g_mapCursorPosNext, WorldFixture_Tile(18, 14));

    Unit_SetSelected(nullptr);
    // A chosen structure is known by the cursor position and not by g_selectedUnit, so both are
    // cleared to start again with no selection.
    g_mapCursorPosNext = 0xFFFF;
    Map_CycleSelection(0);
    EXPECT_EQ(g_mapCursorPosNext, WorldFixture_Tile(18, 14));   // the last
}

TEST_F(MapClicks, PlacingAStructure)
{
    const PackedTile sand = WorldFixture_Tile(14, 14);
    for (int dy = 0; dy < 2; dy++) {
        for (int dx = 0; dx < 2; dx++) StructureFixture_Paint(static_cast<PackedTile>(sand + 64 * dy + dx), kFixtureSand);
    }
    Structure *yard = StructureFixture_Place(STRUCTURE_CONSTRUCTION_YARD, 0, 20, 16);
    // Created with position 0xFFFF, the windtrap exists but is off the map until a valid press
    // places it.
    Structure *trap = Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 0, 0xFFFF);
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(trap, nullptr);
    g_placingStructure = trap;
    g_placingStructureType = STRUCTURE_WINDTRAP;
    g_placingFactoryPos = WorldFixture_Tile(20, 16);
    GUI_SetSelectionMode(2);

    // Hovering moves the rectangle and tests the place; a press on sand fails.
    Event(43, 0x08, PixelX(14), PixelY(14));
    EXPECT_EQ(g_mapCursorPosNext, sand);
    EXPECT_EQ(g_placementValid, 0);
    PressTile(14, 14);
    // A refused press keeps the placing mode and the pending structure, so the player can try
    // another spot.
    EXPECT_EQ(g_selectionType, 2);
    EXPECT_EQ(g_placingStructure, trap);
    const StatusLine *status = Status_Peek();
    bool posted = false;
    for (const StatusSlot &slot : status->slots) posted = posted || std::string(slot.text) == "No room for Windtrap";
    EXPECT_TRUE(posted);

    // The yard at (20, 16) is two tiles wide, which makes column 22 the first free one next to it.
    Event(43, 0x08, PixelX(22), PixelY(16));   // beside the yard
    EXPECT_NE(g_placementValid, 0);
    PressTile(22, 16);
    EXPECT_EQ(g_selectionType, 4);
    EXPECT_EQ(g_placingStructure, nullptr);
    EXPECT_EQ(g_placingStructureType, 0xFFFF);
    EXPECT_EQ(Structure_AtPackedTile(WorldFixture_Tile(22, 16)), trap);
    EXPECT_FALSE(trap->o.flags.isNotOnMap);
}

TEST_F(MapClicks, ARefineryBringsAHarvesterOrOwesExactlyOne)
{
    House *h = House_PoolGet(0);
    ASSERT_NE(StructureFixture_Place(STRUCTURE_CONSTRUCTION_YARD, 0, 20, 12), nullptr);
    // The order matters: the second round fills the carryall slots and they stay filled, so the
    // round that needs a free one goes first.
    for (bool carryallsLeft : {true, false}) {
        SCOPED_TRACE(carryallsLeft);
        if (!carryallsLeft) {
            for (uint16_t i = 0; i <= 10; i++) Unit_PoolAllocate(i, UNIT_CARRYALL, 1);
        }
        Structure *refinery = Structure_New(0xFFFF, STRUCTURE_REFINERY, 0, 0xFFFF);
        ASSERT_NE(refinery, nullptr);
        // Cleared each round so that a harvester owed can only come from this placement.
        h->harvesterPending = 0;
        g_placingStructure = refinery;
        g_placingStructureType = STRUCTURE_REFINERY;
        GUI_SetSelectionMode(2);
        const int y = carryallsLeft ? 12 : 14;   // beside the yard, then beside the first
        Event(43, 0x08, PixelX(22), PixelY(y));
        PressTile(22, y);
        ASSERT_EQ(g_selectionType, 4);
        if (carryallsLeft) {
            EXPECT_EQ(h->harvesterPending, 0);
            PoolFilter filter = {0, UNIT_HARVESTER, 0xFFFF};
            g_loadInProgress++;   // the harvester rides off the map
            const Unit *harvester = Unit_PoolFindNext(&filter);
            // The counter is restored before the assertion, because a failing ASSERT leaves the
            // test at once and would leave it raised.
            g_loadInProgress--;
            ASSERT_NE(harvester, nullptr);
            EXPECT_EQ(harvester->home, Index_Make(refinery->o.index, INDEX_STRUCTURE));
        } else {
            EXPECT_EQ(h->harvesterPending, 1);   // one refinery, one harvester owed
        }
    }
}
