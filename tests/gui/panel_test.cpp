/*
 * Tests for the selection panel, run against a small world that the fixtures build on real screen
 * buffers. Each test puts a unit or structure into the globals the panel reads, calls
 * GUI_PaintSelectionPanel, and then looks at the widgets, the production label or the pixels that
 * resulted. The click tests call the button handlers directly and check how orders, factory state
 * and selection mode change. Painting comes before clicking, because the paint is what assigns the
 * buttons their texts, keys and selected state. Type tables and selection pointers are global, so
 * tests that alter them put them back.
 */
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "gui/viewport.h"
#include "gui/widget.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gamescreen_sprites.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "tools/test_screens.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each string id a recognisable text, "s" plus its number, and then overrides the ones whose
// wording or format matters to a test. The order names need real first letters because the button
// shortcuts are derived from them.
std::vector<std::string> Texts()
{
    std::vector<std::string> t(400);
    for (size_t i = 0; i < t.size(); i++) t[i] = "s" + std::to_string(i);
    const char *actions[][2] = {{"1", "Attack"}, {"2", "Move"}, {"3", "Retreat"}, {"4", "Guard"}, {"5", "Area"},
                                {"7", "Return"}, {"9", "Ambush"}, {"12", "Hunt"}};
    for (auto &a : actions) t[std::stoi(a[0])] = a[1];
    // With 88 reduced to the bare number and 89 empty, the storage amount stands alone on its
    // line, so its pixels can be compared with a number printed by CountOfNumber.
    t[88] = "%d";      // only the amount stored
    t[89] = "";
    // Label 46, shown while something is being built, is a format string: one number followed by a
    // percent sign.
    t[46] = "%d%%";
    return t;
}

// Holds the session and the font for one test. The helpers are static because they work only on
// the global world, widget list and screens.
struct Panel : testing::Test {
    GameScreenSession *session = nullptr;
    Font *font = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        session = new GameScreenSession(Texts());
        // A solid font makes pixel counts depend on the characters drawn; small and panel text
        // both need it in place before the first paint.
        font = Fnt_UseSolid(8, 6);
        ASSERT_NE(font, nullptr);
        g_smallFont = font;
        // 0xFFFF stands for no tile under the cursor, so a test starts with an empty panel until
        // it selects a unit or calls AtCursor.
        g_mapCursorPosNext = 0xFFFF;
    }
    void TearDown() override
    {
        // The global font pointers are cleared before the font is freed, so that they don't dangle
        // into the next test.
        g_mainFont = g_smallFont = nullptr;
        Font_Free(font);
        delete session;
    }
    // Collects the indexes of the panel's visible buttons by walking the game's widget list. Only
    // 3 to 11 belong to the panel here; other widgets in the same list are ignored, and a hidden
    // button counts as absent.
    static std::set<uint16_t> PanelWidgets()
    {
        std::set<uint16_t> shown;
        for (Widget *w = g_gameWidgets; w != nullptr; w = w->next) {
            if (w->index >= 3 && w->index <= 11 && (w->flags & WIDGET_HIDDEN) == 0) shown.insert(w->index);
        }
        return shown;
    }
    static Widget *W(uint16_t index) { return Widget_FindByIndex(g_gameWidgets, index); }
    // The structure under the map cursor, nothing selected.
    static Structure *AtCursor(uint8_t type, uint8_t house, int x = 20, int y = 20)
    {
        // The panel finds a structure through the cursor position, so placing it is not enough:
        // the cursor has to be moved to the same tile.
        Structure *s = StructureFixture_Place(type, house, x, y);
        g_mapCursorPosNext = WorldFixture_Tile(x, y);
        return s;
    }
    // Pixels of a colour in one row of the display between two columns.
    static int CountInRow(int y, int x0, int x1, uint8_t colour)
    {
        int n = 0;
        // Both end columns are included, and each matching pixel adds 1 through the comparison's
        // value.
        for (int x = x0; x <= x1; x++) n += GFX_GetScreenBuffer(0)[y * 320 + x] == colour;
        return n;
    }
    // The same count for a number printed alone in the panel's style.
    static int CountOfNumber(int value)
    {
        const ScreenId old = GFX_SelectScreen(2);
        Draw_FillRect(0, 0, 319, 20, 0);
        Text_Printf("%d", 0, 5, 29, 0, 0x11, value);
        int n = 0;
        for (int x = 0; x < 320; x++) n += GFX_GetScreenBuffer(2)[6 * 320 + x] == 29;
        GFX_SelectScreen(old);
        return n;
    }
};

}  // namespace

// Checks which buttons are visible for each kind of panel. A forced paint follows each setup, and
// the whole set is compared, so a button too many fails as well as one missing.
TEST_F(Panel, KindFollowsTheWorld)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::set<uint16_t> widgets;
    };
    // Button 3 goes with the four order buttons 8 to 11 whenever a unit can be commanded.
    const std::set<uint16_t> unitButtons = {3, 8, 9, 10, 11};
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"own unit", [] { g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10); }, unitButtons},
        {"foreign unit", [] { g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 1, 10, 10); }, {}},
        {"foreign unit, debugged", [] {
             g_debugGame = 1;
             g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 1, 10, 10);
         }, unitButtons},
        {"own damaged factory", [] { AtCursor(STRUCTURE_LIGHT_FACTORY, 0)->o.hitpoints = 10; }, {3, 4, 5, 6}},
        {"foreign factory", [] { AtCursor(STRUCTURE_LIGHT_FACTORY, 1); }, {}},
        {"own damaged windtrap", [] { AtCursor(STRUCTURE_WINDTRAP, 0)->o.hitpoints = 10; }, {3, 4}},
        {"structure on an unseen tile", [] {
             AtCursor(STRUCTURE_WINDTRAP, 0);
             g_mapTiles[g_mapCursorPosNext].isUnveiled = 0;
         }, {}},
        {"placing", [] {
             g_selectionType = 2;
             g_placingStructureType = STRUCTURE_WINDTRAP;
         }, {7}},
        {"choosing a target", [] {
             g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
             g_selectionType = 1;
             g_targetingAction = ACTION_MOVE;
         }, {7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // World and cursor are reset before each setup, so a case sees only what it places itself.
        StructureFixture_Reset();
        g_mapCursorPosNext = 0xFFFF;
        c.setup();
        GUI_PaintSelectionPanel(1);
        EXPECT_EQ(PanelWidgets(), c.widgets);
        // The selected unit is dropped after each case, since the structure cases rely on nothing
        // being selected.
        g_selectedUnit = nullptr;
    }
}

// With argument 0 the panel repaints only if something it tracks has changed; with 1 it always
// paints. The dirty flag of screen 0 serves as the evidence, so it is cleared after a settled
// paint and read after the next call.
TEST_F(Panel, RedrawsOnlyWhatChanged)
{
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    ASSERT_NE(u, nullptr);
    g_selectedUnit = u;
    GUI_PaintSelectionPanel(1);
    GFX_ClearDirty(0);
    GUI_PaintSelectionPanel(0);
    EXPECT_FALSE(GFX_IsDirty(0));
    u->nextAction = ACTION_GUARD;   // not part of the change test
    GUI_PaintSelectionPanel(0);
    EXPECT_FALSE(GFX_IsDirty(0));
    u->o.hitpoints = 5;
    GUI_PaintSelectionPanel(0);
    EXPECT_TRUE(GFX_IsDirty(0));

    g_selectedUnit = nullptr;
    Structure *s = AtCursor(STRUCTURE_LIGHT_FACTORY, 0);
    GUI_PaintSelectionPanel(0);
    GUI_PaintSelectionPanel(0);   // the upgrade points may have been raised once
    GFX_ClearDirty(0);
    GUI_PaintSelectionPanel(0);
    EXPECT_FALSE(GFX_IsDirty(0));
    // The countdown is among the values compared for a structure, as the hit points are for a
    // unit.
    s->countdown = 77;
    GUI_PaintSelectionPanel(0);
    EXPECT_TRUE(GFX_IsDirty(0));
}

// Covers the order in which the states win. A linked index with a countdown of 100 means work in
// progress, while the finished cases set only the link. Several conditions can hold at once: the
// first case is linked and counting down too, yet upgrading decides the label.
TEST_F(Panel, ProductionLabelByState)
{
    struct Case {
        const char *what;
        uint8_t type;
        uint8_t house;
        std::function<void(Structure *)> setup;
        uint16_t label;
    };
    const Case cases[] = {
        {"upgrading beats building", STRUCTURE_LIGHT_FACTORY, 0, [](Structure *s) {
             s->o.flags.upgrading = 1;
             s->o.linkedIndex = 30;
             s->countdown = 100;
         }, 144},
        {"finished at a yard", STRUCTURE_CONSTRUCTION_YARD, 0, [](Structure *s) { s->o.linkedIndex = 5; }, 38},
        {"finished elsewhere", STRUCTURE_LIGHT_FACTORY, 0, [](Structure *s) { s->o.linkedIndex = 30; }, 39},
        {"on hold", STRUCTURE_LIGHT_FACTORY, 0, [](Structure *s) {
             s->o.linkedIndex = 30;
             s->countdown = 100;
             s->o.flags.onHold = 1;
         }, 40},
        {"nothing linked", STRUCTURE_HEAVY_FACTORY, 0, [](Structure *) {}, 41},
        {"building", STRUCTURE_LIGHT_FACTORY, 0, [](Structure *s) {
             s->o.linkedIndex = 30;
             s->countdown = 100;
         }, 46},
        {"not a factory", STRUCTURE_WINDTRAP, 0, [](Structure *) {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StructureFixture_Reset();
        Structure *s = AtCursor(c.type, c.house);
        ASSERT_NE(s, nullptr);
        c.setup(s);
        EXPECT_EQ(GUI_ProductionLabel(), c.label);
        // The result is also left in the global that the button click and the painting use, so
        // both must agree.
        EXPECT_EQ(g_productionLabel, c.label);
    }
    for (uint8_t house = 0; house < 3; house++) {
        StructureFixture_Reset();
        AtCursor(STRUCTURE_PALACE, house);
        const uint16_t weapon = g_houseTypeInfo[house].specialWeapon;
        // A weapon number of 0 would give 41, the label for nothing linked, and the check below
        // could not tell them apart. Weapon 1 gives 42.
        ASSERT_GE(weapon, 1);
        EXPECT_EQ(GUI_ProductionLabel(), 41 + weapon) << int(house);
    }
}

TEST_F(Panel, WindtrapOutputAndStorageNumbers)
{
    Structure *trap = AtCursor(STRUCTURE_WINDTRAP, 0);
    ASSERT_NE(trap, nullptr);
    House *h = House_PoolGet(0);
    // Power is stored as consumption, so a producer has a negative value and its output is the
    // negated entry.
    const int32_t full = -g_structureTypeInfo[STRUCTURE_WINDTRAP].power;
    ASSERT_GT(full, 0);
    h->windtrapCount = 1;
    // Usage lies between half and full output. With an output of 100 it is 75: an undamaged
    // windtrap covers it with 100, one at half its hit points yields 50 and does not.
    h->powerUsage = static_cast<uint16_t>(full * 3 / 4);
    const int row = 80 + 3 * 8 + 1;
    GUI_PaintSelectionPanel(1);
    EXPECT_EQ(CountInRow(row, 292, 316, 6), 0);   // full output covers the need
    EXPECT_GT(CountInRow(row, 292, 316, 29), 0);
    trap->o.hitpoints = static_cast<uint16_t>(g_structureTypeInfo[STRUCTURE_WINDTRAP].o.hitpoints / 2);
    GUI_PaintSelectionPanel(1);
    EXPECT_GT(CountInRow(row, 292, 316, 6), 0);   // half is below it
    EXPECT_EQ(CountInRow(row, 292, 316, 29), 0);

    StructureFixture_Reset();
    const uint16_t storage = g_structureTypeInfo[STRUCTURE_REFINERY].storage;
    // Odd capacities make the rounding visible. The refinery shows its share of the credits, cut
    // to its own capacity: 3000 * 1005 / 2005 is 1503 and becomes 1005, while 1000 * 1005 / 2005
    // is 501.
    g_structureTypeInfo[STRUCTURE_REFINERY].storage = 1005;
    AtCursor(STRUCTURE_REFINERY, 0);
    // The house is fetched again because the world was reset since the last lookup.
    h = House_PoolGet(0);
    h->storage = 2005;
    for (auto [credits, shown] : {std::pair{3000, 1005}, std::pair{1000, 501}}) {
        h->credits = static_cast<uint16_t>(credits);
        GUI_PaintSelectionPanel(1);
        EXPECT_EQ(CountInRow(89, 258, 316, 29), CountOfNumber(shown)) << credits;
    }
    // The type table is shared by the whole program, so the original capacity goes back in.
    g_structureTypeInfo[STRUCTURE_REFINERY].storage = storage;
}

// Hit points, windtrap count and build time all serve as divisors while painting, and loaded rules
// can make them 0. Reaching the end without a crash is the main check here; the table values are
// saved first and written back at the end.
TEST_F(Panel, ZeroDivisorsFromTheRulesDrawWithoutFault)
{
    const uint16_t trikeTime = g_unitTypeInfo[UNIT_TRIKE].o.buildTime, tankTime = g_unitTypeInfo[UNIT_TANK].o.buildTime;
    const StructureTypeInfo trap = g_structureTypeInfo[STRUCTURE_WINDTRAP];
    g_structureTypeInfo[STRUCTURE_WINDTRAP].o.hitpoints = 0;
    AtCursor(STRUCTURE_WINDTRAP, 0);
    House_PoolGet(0)->windtrapCount = 0;
    GUI_PaintSelectionPanel(1);

    StructureFixture_Reset();
    g_unitTypeInfo[UNIT_TRIKE].o.buildTime = 0;
    Structure *factory = AtCursor(STRUCTURE_LIGHT_FACTORY, 0);
    factory->objectType = UNIT_TRIKE;
    factory->o.linkedIndex = 30;
    // The largest countdown together with a build time of 0 is the extreme case for the
    // percentage; the label must still say that building goes on.
    factory->countdown = 0xFFFF;
    GUI_PaintSelectionPanel(1);
    EXPECT_EQ(g_productionLabel, 46);

    StructureFixture_Reset();
    // Integer division turns 3 / 4 into 0, so a divisor can vanish although the table entry itself
    // is not 0.
    g_unitTypeInfo[UNIT_TANK].o.buildTime = 3;   // a quarter of it is 0
    Structure *repair = AtCursor(STRUCTURE_REPAIR, 0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 40, 40);
    ASSERT_NE(u, nullptr);
    repair->o.linkedIndex = static_cast<uint8_t>(u->o.index);
    repair->countdown = 0x2000;
    GUI_PaintSelectionPanel(1);

    g_unitTypeInfo[UNIT_TRIKE].o.buildTime = trikeTime;
    g_unitTypeInfo[UNIT_TANK].o.buildTime = tankTime;
    g_structureTypeInfo[STRUCTURE_WINDTRAP] = trap;
}

// Buttons 8 to 11 show orders 0 to 3 of the unit's type. Each takes its text from the action
// table, its shortcut from the first letter of that text, and the selected state if it is the
// order being carried out.
TEST_F(Panel, UnitButtonsShowTheOrders)
{
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    ASSERT_NE(u, nullptr);
    u->action = ACTION_GUARD;
    g_selectedUnit = u;
    g_settings.language = LANGUAGE_FRENCH;
    GUI_PaintSelectionPanel(1);
    for (uint16_t i = 0; i < 4; i++) {
        const uint16_t order = g_unitTypeInfo[UNIT_TANK].o.actions[i];
        Widget *w = W(static_cast<uint16_t>(8 + i));
        EXPECT_EQ(w->stringId, g_actionTypeInfo[order].stringId) << i;
        EXPECT_EQ(w->shortcutKey, Widget_KeyForChar(static_cast<uint8_t>(String_Get(w->stringId)[0]))) << i;
        EXPECT_EQ((w->state & WIDGET_STATE_SELECTED) != 0, order == ACTION_GUARD) << i;
        // Only Move has a second key; the others must be set to 0, so that none is left over from
        // an earlier paint.
        EXPECT_EQ(w->shortcutKey2, order == ACTION_MOVE ? 39 : 0) << i;
    }

    // A foreign unit under the debug switch: the fixed orders.
    g_settings.language = LANGUAGE_ENGLISH;
    g_debugGame = 1;
    g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 1, 12, 10);
    GUI_PaintSelectionPanel(1);
    // These are string ids, in button order: Hunt, Area, Ambush and Guard in the texts above.
    const uint16_t fixed[4] = {12, 5, 9, 4};
    for (uint16_t i = 0; i < 4; i++) EXPECT_EQ(W(static_cast<uint16_t>(8 + i))->stringId, fixed[i]) << i;
    // A Harvester keeps its own orders whoever owns it.
    g_selectedUnit = WorldFixture_Unit(UNIT_HARVESTER, 1, 14, 10);
    ASSERT_NE(g_selectedUnit, nullptr);
    GUI_PaintSelectionPanel(1);
    for (uint16_t i = 0; i < 4; i++) {
        EXPECT_EQ(W(static_cast<uint16_t>(8 + i))->stringId,
                  g_actionTypeInfo[g_unitTypeInfo[UNIT_HARVESTER].o.actions[i]].stringId) << i;
    }
    g_selectedUnit = nullptr;
}

// Clicks the order buttons one after another on the same unit, so each step starts from the action
// left by the one before.
TEST_F(Panel, UnitOrderClicks)
{
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    ASSERT_NE(u, nullptr);
    g_selectedUnit = u;
    GUI_SetSelectionMode(3);
    u->action = ACTION_GUARD;
    u->nextAction = 0xFF;
    GUI_PaintSelectionPanel(1);
    // Tank orders: Attack, Move, Retreat, Guard.
    Widget *attack = W(8), *move = W(9), *retreat = W(10), *guard = W(11);

    EXPECT_TRUE(GUI_UnitActionClick(retreat));
    EXPECT_EQ(u->action, ACTION_RETREAT);
    // The highlight moves at the click itself, without a repaint in between.
    EXPECT_NE(retreat->state & WIDGET_STATE_SELECTED, 0);
    EXPECT_EQ(guard->state & WIDGET_STATE_SELECTED, 0);

    // Shift under the enhanced rules: Guard guards the area, Attack waits in ambush.
    Input_SetKeyHeld(44, true);
    GUI_UnitActionClick(guard);
    EXPECT_EQ(u->action, ACTION_AREA_GUARD);
    GUI_UnitActionClick(attack);
    EXPECT_EQ(u->action, ACTION_AMBUSH);
    // The mode is still 3: with the key held, Attack takes effect at once instead of asking for a
    // target as Move does below.
    EXPECT_EQ(g_selectionType, 3);
    Input_SetKeyHeld(44, false);

    // A deviated unit refuses while it stays deviated.
    u->deviation = 200;
    EXPECT_TRUE(GUI_UnitActionClick(retreat));
    EXPECT_EQ(u->action, ACTION_AMBUSH);
    // The refused click still returns true and lowers the deviation, but leaves both the action
    // and the highlight alone.
    EXPECT_LT(u->deviation, 200);
    EXPECT_EQ(retreat->state & WIDGET_STATE_SELECTED, 0);
    // Without this the Move click would be refused as well.
    u->deviation = 0;

    // Move waits for a target.
    EXPECT_TRUE(GUI_UnitActionClick(move));
    EXPECT_EQ(g_selectionType, 1);
    EXPECT_EQ(g_targetingAction, ACTION_MOVE);
    EXPECT_EQ(g_targetingUnit, u);
    // Neither global may keep pointing at the unit once the test is over.
    g_selectedUnit = nullptr;
    g_targetingUnit = nullptr;
}

// Button 5 has no fixed meaning: what a click does follows from the current label. It runs through
// 41, 46, 40 and 46 here, then through the two placements.
TEST_F(Panel, ProductionAndServiceClicks)
{
    Structure *factory = AtCursor(STRUCTURE_LIGHT_FACTORY, 0);
    factory->objectType = UNIT_TRIKE;
    GUI_PaintSelectionPanel(1);
    ASSERT_EQ(g_productionLabel, 41);
    GUI_ProductionButtonClick(W(5));   // start
    ASSERT_NE(factory->o.linkedIndex, 0xFF);
    EXPECT_EQ(GUI_ProductionLabel(), 46);
    GUI_ProductionButtonClick(W(5));   // hold
    EXPECT_TRUE(factory->o.flags.onHold);
    EXPECT_EQ(GUI_ProductionLabel(), 40);
    GUI_ProductionButtonClick(W(5));   // resume
    EXPECT_FALSE(factory->o.flags.onHold);
    EXPECT_EQ(GUI_ProductionLabel(), 46);

    factory->o.hitpoints = 10;
    // The handler's effect shows in button 4 only after a repaint, hence one before each check of
    // its text.
    GUI_PaintSelectionPanel(1);
    EXPECT_EQ(W(4)->stringId, 34);   // repair, blinking
    GUI_ServiceToggleClick(W(4));
    EXPECT_TRUE(factory->o.flags.repairing);
    GUI_PaintSelectionPanel(1);
    EXPECT_EQ(W(4)->stringId, 35);   // under repair, shown selected
    EXPECT_NE(W(4)->state & WIDGET_STATE_SELECTED, 0);
    GUI_ServiceToggleClick(W(4));
    EXPECT_FALSE(factory->o.flags.repairing);

    // A finished structure at the yard goes to placement.
    StructureFixture_Reset();
    Structure *yard = AtCursor(STRUCTURE_CONSTRUCTION_YARD, 0, 30, 30);
    // Creates the structure without a map position and links it to the yard by hand, which gives
    // the state of a finished build without waiting for one.
    Structure *made = Structure_New(0xFFFF, STRUCTURE_WINDTRAP, 0, 0xFFFF);
    ASSERT_NE(made, nullptr);
    yard->objectType = STRUCTURE_WINDTRAP;
    yard->o.linkedIndex = static_cast<uint8_t>(made->o.index);
    GUI_PaintSelectionPanel(1);
    ASSERT_EQ(g_productionLabel, 38);
    GUI_ProductionButtonClick(W(5));
    EXPECT_EQ(g_selectionType, 2);
    EXPECT_EQ(g_placingStructure, made);
    EXPECT_EQ(g_placingStructureType, STRUCTURE_WINDTRAP);
    // The link moves from the yard to the placement globals, so the yard is free again and the
    // structure has a single holder.
    EXPECT_EQ(yard->o.linkedIndex, 0xFF);
    EXPECT_EQ(g_placingFactoryPos, WorldFixture_Tile(30, 30));

    // So does a finished slab, which waits in its fixed record.
    GUI_SetSelectionMode(4);
    Structure *slab = Structure_New(0xFFFF, STRUCTURE_CONCRETE, 0, 0xFFFF);
    ASSERT_NE(slab, nullptr);
    ASSERT_EQ(slab->o.index, STRUCTURE_INDEX_CONCRETE);
    yard->objectType = STRUCTURE_CONCRETE;
    yard->o.linkedIndex = STRUCTURE_INDEX_CONCRETE;
    GUI_PaintSelectionPanel(1);
    ASSERT_EQ(g_productionLabel, 38);
    GUI_ProductionButtonClick(W(5));
    EXPECT_EQ(g_selectionType, 2);
    EXPECT_EQ(g_placingStructure, slab);
    EXPECT_EQ(yard->o.linkedIndex, 0xFF);
}
