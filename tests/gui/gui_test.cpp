/*
 * Tests the game screen's widget list, its selection modes, the cancel button and the credits
 * counter. Each test gets fresh screens, sprites and widgets and drives the program through
 * globals: Enter writes a starting mode, GUI_SetSelectionMode or a click moves on from it, and the
 * visible widgets, the game clock, the dissolve flag and the cursor are read back. The counter is
 * run by advancing g_timerGUI by hand. Globals such as the selected unit outlive the fixture, so
 * they must be cleared again before a test ends.
 */
#include "frame/game.h"
#include "frame/input.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/viewport.h"
#include "gui/widget.h"
#include "world/house.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gamescreen_sprites.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"
#include "tools/world_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

const std::set<uint16_t> kViewWidgets = {1, 2, 39, 40, 41, 42, 43, 44, 45};

struct GameScreen : testing::Test {
    GameScreenFiles *files = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        files = new GameScreenFiles();
        WorldFixture_Reset(0);
        GameScreenSprites_Install();
        g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
        // Widget sizes come from sprites, so the list is built after the sprites are installed.
        GameScreen_BuildWidgets();
        InputScript_Start({});
        Timer_SetTimer(2, 1);
        g_creditsShown = 0xFFFF;
    }
    void TearDown() override
    {
        InputScript_Stop();
        GameScreen_FreeWidgets();
        std::free(g_palette1);
        g_palette1 = nullptr;
        Sprites_FreeAll();
        delete files;
    }
    static bool GameClockRuns()
    {
        // Timer_SetTimer returns the former state, so timer 2 is switched off to learn whether it
        // ran and is then put back as it was.
        uint8_t on = Timer_SetTimer(2, 0);
        Timer_SetTimer(2, on);
        return on != 0;
    }
    static std::set<uint16_t> Visible()
    {
        std::set<uint16_t> shown;
        for (Widget *w = g_gameWidgets; w != nullptr; w = w->next) {
            if ((w->flags & WIDGET_HIDDEN) == 0) shown.insert(w->index);
        }
        return shown;
    }
    // Switches into `from` by the modes' own road, then clears the probes.
    static void Enter(uint16_t from)
    {
        // The mode is written straight into the globals, so widget visibility and the cursor stay
        // as the last switch left them. The dissolve flag and the clock get the values against
        // which the next switch is judged.
        g_selectionType = from;
        g_selectionTypeNext = from;
        g_viewportDissolveIn = 0;
        Timer_SetTimer(2, 1);
    }
};

}  // namespace

TEST_F(GameScreen, ListIsBuiltInIndexOrderWithSpriteSizes)
{
    std::vector<uint16_t> order;
    for (Widget *w = g_gameWidgets; w != nullptr; w = w->next) order.push_back(w->index);
    const std::vector<uint16_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 39, 40, 41, 42, 43, 44, 45};
    EXPECT_EQ(order, expected);
    Widget *options = Widget_FindByIndex(g_gameWidgets, 2);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->width, 8);   // sprite 9, not the row's 78
    EXPECT_EQ(options->flags, 0x04D5);
    Widget *minimap = Widget_FindByIndex(g_gameWidgets, 44);
    EXPECT_EQ(minimap->width, 64);
    EXPECT_EQ(minimap->flags, 0x4F40);
    EXPECT_EQ(Widget_FindByIndex(g_gameWidgets, 7)->clickProc, GUI_AbortModeClick);
}

TEST_F(GameScreen, ModeChanges)
{
    struct Case {
        uint16_t from, to;
        bool unitSelected;
        uint16_t mode;
        bool repaint;
        bool clock;
        std::set<uint16_t> visible;
    };
    // Coming from mode 0, or from 7 back to 4, asks for a repaint by the dissolve; the moves out
    // of 1, 2 and 4 do not. Modes 5, 6 and 7 stop the game clock. Mode 7 keeps the normal view's
    // widgets, while 5 and 6 leave just 1 and 2.
    const Case cases[] = {
        {0, 4, false, 4, true, true, kViewWidgets},
        {1, 4, false, 4, false, true, kViewWidgets},
        {4, 2, false, 2, false, true, {1, 2, 7, 39, 40, 41, 42, 43, 44, 45}},   // the panel's cancel button
        {2, 3, false, 4, false, true, kViewWidgets},   // no unit: the normal view
        {4, 3, true, 3, false, true, {1, 2, 3, 8, 9, 10, 11, 39, 40, 41, 42, 43, 44, 45}},   // the unit's orders
        {4, 5, false, 5, false, false, {1, 2}},
        {0, 6, false, 6, true, false, {1, 2}},
        {4, 7, false, 7, false, false, kViewWidgets},
        {7, 4, false, 4, true, true, kViewWidgets},
    };
    Unit *unit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    ASSERT_NE(unit, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Set before the switch, because mode 3 depends on it: with no unit selected the request
        // for 3 ends in 4.
        g_selectedUnit = c.unitSelected ? unit : nullptr;
        Enter(c.from);
        GUI_SetSelectionMode(c.to);
        EXPECT_EQ(g_selectionType, c.mode);
        EXPECT_EQ(g_selectionTypeNext, c.mode);
        EXPECT_EQ(g_viewportDissolveIn != 0, c.repaint);
        EXPECT_EQ(GameClockRuns(), c.clock);
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_EQ(g_selectionModeChanged, 1);
    }
    g_selectedUnit = nullptr;
}

TEST_F(GameScreen, SameModeChangesNothingAndTargetingUsesItsPointer)
{
    Enter(4);
    g_selectionModeChanged = 0;
    GUI_SetSelectionMode(4);
    EXPECT_EQ(g_selectionModeChanged, 0);
    EXPECT_TRUE(GameClockRuns());

    // Entering mode 1 takes this pending position over into g_placingFactoryPos, so it has to be
    // set first.
    g_mapCursorPosNext = WorldFixture_Tile(5, 6);
    GUI_SetSelectionMode(1);
    EXPECT_EQ(g_selectionCursorSprite, 5);
    EXPECT_EQ(g_placingFactoryPos, WorldFixture_Tile(5, 6));
    GUI_SetSelectionMode(4);
    EXPECT_EQ(g_selectionCursorSprite, 0);

    // Leaving the unit's mode for another than targeting drops the selection.
    Unit *unit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    g_selectedUnit = unit;
    Enter(3);
    GUI_SetSelectionMode(1);
    EXPECT_EQ(g_selectedUnit, unit);
    Enter(3);
    GUI_SetSelectionMode(7);
    EXPECT_EQ(g_selectedUnit, nullptr);
}

TEST_F(GameScreen, RepaintFlushesTheInput)
{
    Enter(0);
    Input_HandleInput(31);
    ASSERT_NE(Input_IsInputAvailable(), 0);
    GUI_SetSelectionMode(4);
    EXPECT_EQ(Input_IsInputAvailable(), 0);
}

TEST_F(GameScreen, AbortWhilePlacing)
{
    struct Case {
        bool factoryStands;
        bool targeting;
        uint16_t mode;
    };
    // With a structure placed the switch to the normal view drops the selected
    // unit, so a pending target ends in the normal view too.
    const Case cases[] = {{true, false, 4}, {false, false, 4}, {true, true, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.factoryStands << c.targeting);
        WorldFixture_Reset(0);
        Structure *factory = WorldFixture_Structure(STRUCTURE_CONSTRUCTION_YARD, 0, 20, 20);
        ASSERT_NE(factory, nullptr);
        Structure *placed = Structure_PoolAllocate(0xFFFF, STRUCTURE_WINDTRAP);
        ASSERT_NE(placed, nullptr);
        // Noted before the click, since the abort may release the structure.
        const uint16_t placedIndex = placed->o.index;
        // Whether a factory is found at this position decides the fate of the structure being
        // placed: at 20, 20 it is linked back to the factory; at 40, 40 nothing stands, and it is
        // released to the pool.
        g_placingFactoryPos = c.factoryStands ? WorldFixture_Tile(20, 20) : WorldFixture_Tile(40, 40);
        g_placingStructureType = STRUCTURE_WINDTRAP;
        g_placingStructure = placed;
        g_placementValid = 1;
        Unit *unit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
        g_selectedUnit = c.targeting ? unit : nullptr;
        g_targetingUnit = c.targeting ? unit : nullptr;
        g_targetingAction = c.targeting ? 1 : 0xFFFF;
        g_cursorSpriteId = 5;
        Enter(2);

        EXPECT_TRUE(GUI_AbortModeClick(Widget_FindByIndex(g_gameWidgets, 7)));
        EXPECT_EQ(g_selectionType, c.mode);
        EXPECT_EQ(g_placingStructureType, 0xFFFF);
        EXPECT_EQ(g_placingStructure, nullptr);
        EXPECT_EQ(g_placementValid, 0);
        if (c.factoryStands) EXPECT_EQ(factory->o.linkedIndex, placedIndex);
        else EXPECT_EQ(Structure_PoolGet(placedIndex)->o.flags.used, 0u);
        if (c.targeting) {
            EXPECT_EQ(g_targetingUnit, nullptr);
            EXPECT_EQ(g_targetingAction, 0xFFFF);
            EXPECT_EQ(g_cursorSpriteId, 0);
        }
    }
    g_selectedUnit = nullptr;
}

TEST_F(GameScreen, EscapeEndsTargetingOnlyWhileTheCancelButtonShows)
{
    // With a structure pending the abort would end in mode 4; without one, and with the unit still
    // selected, it ends in 3.
    g_placingStructureType = 0xFFFF;
    Unit *unit = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    for (bool shown : {false, true}) {
        Enter(1);
        g_selectedUnit = unit;
        g_targetingUnit = unit;
        g_targetingAction = 1;
        Widget *cancel = Widget_FindByIndex(g_gameWidgets, 7);
        if (shown) Widget_Show(cancel);
        else Widget_Hide(cancel);
        Input_HandleInput(110);
        Input_HandleInput(110 | 0x800);
        for (int i = 0; i < 4; i++) Widget_ProcessInput(g_gameWidgets);
        EXPECT_EQ(g_targetingUnit, shown ? nullptr : unit);
        EXPECT_EQ(g_selectionType, shown ? 3 : 1);
        Input_Flush();
    }
    g_targetingUnit = nullptr;
    g_selectedUnit = nullptr;
}

// The counter from 0 toward `credits`, one paced step per interface tick;
// the values shown, until it rests.
static std::vector<uint16_t> RollTo(uint16_t from, uint16_t credits)
{
    House *h = House_PoolGet(0);
    h->credits = from;
    // Mode 2 puts the counter on its credits at once, which gives the roll a known start; 0 below
    // makes one paced step.
    GUI_CreditsCounterTick(0, 2);
    h->credits = credits;
    std::vector<uint16_t> shown;
    // At 16 credits a tick even 40000 takes about 2500 ticks, so 5000 leaves room enough, and a
    // counter that does not come to rest still ends the loop.
    for (int i = 0; i < 5000; i++) {
        g_timerGUI++;
        const uint16_t before = g_creditsShown;
        GUI_CreditsCounterTick(0, 0);
        shown.push_back(g_creditsShown);
        // The goal has to stand for two ticks running, so the list ends with it twice: the first
        // 1000 is at n - 2, and the eight single-pixel ticks before it reach back to n - 10.
        if (g_creditsShown == credits && before == credits) break;
    }
    return shown;
}

TEST_F(GameScreen, CreditsRollAtTheirPace)
{
    const std::vector<uint16_t> up = RollTo(0, 1000);
    ASSERT_GT(up.size(), 31u);
    // 128 pixels (16 credits) a tick while 512 or more are missing.
    for (size_t i = 0; i < 31; i++) EXPECT_EQ(up[i], 16 * (i + 1)) << i;
    // 31 ticks of 128 pixels make 3968, which is 496 credits at 8 pixels each. 504 are missing,
    // and a quarter of that, 126, leads to 4094 pixels: 511 whole credits.
    EXPECT_EQ(up[31], 511);   // then a quarter of the difference, in pixels
    for (size_t i = 1; i < up.size(); i++) EXPECT_GE(up[i], up[i - 1]);
    EXPECT_EQ(up.back(), 1000);
    // The last credit comes in single pixels: eight ticks for one.
    const size_t n = up.size();
    EXPECT_EQ(up[n - 2], 1000);
    EXPECT_EQ(up[n - 10], 999);

    // Far beyond a 16-bit difference the counter still rises and arrives.
    const std::vector<uint16_t> far = RollTo(0, 40000);
    // Taken as a signed 16-bit number, 40000 is -25536 and would roll the counter the wrong way.
    EXPECT_GT(far.front(), 0);
    EXPECT_EQ(far.back(), 40000);

    const std::vector<uint16_t> down = RollTo(3, 0);
    // A step below 0 would wrap to a value near 65535 and break this bound.
    for (uint16_t v : down) EXPECT_LE(v, 3);
    EXPECT_EQ(down.back(), 0);
}

TEST_F(GameScreen, CreditsDigitsAreDrawnIntoTheTopBar)
{
    House_PoolGet(0)->credits = 123;
    GFX_SelectScreen(0);
    GUI_CreditsCounterTick(0, 2);
    EXPECT_EQ(g_creditsShown, 123);
    const uint8_t *display = GFX_GetScreenBuffer(0);
    // Six places of 10 pixels, probed 2 pixels in on row 7. 123 stands at the right, so place 3
    // holds the 1, at x 256 + 4 + 30 + 2 = 292.
    auto at = [&](int place) { return display[(4 + 3) * 320 + 256 + 4 + 10 * place + 2]; };
    EXPECT_EQ(at(0), 2);   // blank places
    EXPECT_EQ(at(2), 2);
    EXPECT_EQ(at(3), GameScreenSprites_DigitColour(1));
    EXPECT_EQ(at(4), GameScreenSprites_DigitColour(2));
    EXPECT_EQ(at(5), GameScreenSprites_DigitColour(3));
    EXPECT_EQ(display[(4 + 3) * 320 + 256 + 1], 1);   // the counter's background
}
