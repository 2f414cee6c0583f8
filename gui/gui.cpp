/*
 * Runs the in-game screen: which selection mode is active, the full repaint, the rolling credits
 * counter and a few panel buttons. GUI_SetSelectionMode is the hub: it undoes the old mode, shows
 * the widgets listed for the new one and repaints the panel. Drawing is composed on screen 1 and
 * then copied to the display, so functions select that screen and restore the caller's before
 * returning. Placement and targeting are held in globals that must be set before their mode is
 * entered and that GUI_AbortModeClick clears.
 */
#include "gui/gui.h"

#include "frame/game.h"
#include "frame/input.h"
#include "frame/timer.h"
#include "audio/driver.h"
#include "gui/advisor.h"
#include "gui/cursor.h"
#include "gui/dialog.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/minimap.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "gui/window.h"
#include "world/house.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tile.h"
#include "world/unit.h"

#include <cstdio>

uint16_t g_selectionType;
int16_t g_placementValid;
uint8_t g_selectionModeChanged;
uint16_t g_selectionCursorSprite;
uint8_t g_viewportDissolveIn;
uint16_t g_cursorSpriteId;

// 0xFFFF means that nothing is being placed; GUI_AbortModeClick tests for it.
uint16_t g_placingStructureType = 0xFFFF;
Structure *g_placingStructure;
// Leaving mode 2 selects this tile again, and an abort looks here for the factory that takes its
// structure back.
uint16_t g_placingFactoryPos;

// 0xFFFF until the counter is first drawn, which makes GUI_PaintInterface jump to the real amount
// instead of rolling up to it.
uint16_t g_creditsShown = 0xFFFF;
static uint16_t s_creditsValue;
// Eight pixels make one credit; positive rolls towards the next higher number, negative towards
// the next lower.
static int16_t s_creditsOffset;     // pixels of roll, -7..7 between ticks
static uint32_t s_creditsNextTick;

Widget *g_gameWidgets;

// The first number is the index that the visibility lists and Widget_FindByIndex use. Indexes 3 to
// 11 are in no mode's list, so a switch to any mode but 0 hides them. The row with index -1 ends
// the table.
const WidgetTemplate g_gameWidgetTemplates[] = {
    {1, Advisor_HelpButtonClick, 112, 0x04D5, 7, 16, 1, 78, 16, 0},
    {2, Dialog_GameMenuClick, 113, 0x04D5, 9, 104, 1, 78, 16, 0},
    {3, GUI_ObjectTitleClick, 0, 0x44C5, -1, 256, 42, 64, 6, 0},
    {6, GUI_PortraitClick, 114, 0x44C5, -4, 258, 51, 32, 24, 0},
    {4, GUI_ServiceToggleClick, 0, 0x44C5, -2, 258, 76, 60, 10, 0},
    {5, GUI_ProductionButtonClick, 0, 0x44C5, -3, 258, 87, 60, 35, 0},
    {7, GUI_AbortModeClick, 110, 0x44C5, -2, 258, 110, 58, 11, 30},
    {8, GUI_UnitActionClick, 0, 0x44C5, -2, 258, 77, 60, 10, 0},
    {9, GUI_UnitActionClick, 0, 0x44C5, -2, 258, 88, 60, 10, 0},
    {10, GUI_UnitActionClick, 0, 0x44C5, -2, 258, 99, 60, 10, 0},
    {11, GUI_UnitActionClick, 0, 0x44C5, -2, 258, 110, 60, 10, 0},
    {39, Viewport_MapAreaClick, 0, 0x4F00, -1, 0, 24, 240, 16, 0},
    {40, Viewport_MapAreaClick, 0, 0x4F00, -1, 240, 40, 10, 160, 0},
    {41, Viewport_MapAreaClick, 0, 0x4F00, -1, 0, 40, 2, 160, 0},
    {42, Viewport_MapAreaClick, 0, 0x4F00, -1, 0, 198, 240, 2, 0},
    {43, Viewport_MapAreaClick, 0, 0x4F00, -1, 0, 40, 240, 160, 0},
    {44, Viewport_MapAreaClick, 0, 0x4F40, -1, 256, 136, 64, 64, 0},
    {45, Viewport_MapAreaClick, 0, 0x4F00, -1, 0, 0, 320, 200, 0},
    {-1, nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
};

#define GAME_VIEW_WIDGETS {45, 2, 1, 44, 43, 42, 41, 40, 39, 0xFF}

// Modes 5 and 6 name widgets that the game list does not have; only 1 and 2
// of theirs ever show.
const SelectionTypeInfo g_selectionTypeInfo[SELECTION_MODE_COUNT] = {
    {GAME_VIEW_WIDGETS, 1, 0, 0},
    {GAME_VIEW_WIDGETS, 0, 1, 0},
    {GAME_VIEW_WIDGETS, 0, 1, 0},
    {GAME_VIEW_WIDGETS, 0, 1, 0},
    {GAME_VIEW_WIDGETS, 0, 1, 0},
    {{1, 2, 12, 13, 14, 15, 16, 17, 26, 27, 28, 29, 0xFF}, 1, 1, 2},
    {{1, 2, 18, 20, 19, 21, 22, 23, 24, 25, 26, 27, 28, 0xFF}, 1, 1, 2},
    {GAME_VIEW_WIDGETS, 1, 0, 0},
};

static bool GUI_ModeShowsWidget(const SelectionTypeInfo &info, uint16_t index)
{
    for (uint8_t shown : info.visibleWidgets) {
        // 0xFF ends the list; the array elements behind it must not be matched.
        if (shown == 0xFF) return false;
        if (shown == index) return true;
    }
    return false;
}

static void GUI_SetArrowPointer()
{
    g_cursorSpriteId = 0;
    Sprites_SetPointerShape(0, 0, Sprites_Get(0));
}

void GUI_SetSelectionMode(uint16_t mode)
{
    if (mode >= SELECTION_MODE_COUNT) return;
    // Keeps mode and unit in agreement: 3 needs a selected unit, 4 has none. This comes before the
    // same-mode test, so asking for 3 again after the unit is gone still switches to 4.
    if (mode == 3 && g_selectedUnit == nullptr) mode = 4;
    if (mode == 4 && g_selectedUnit != nullptr) g_selectedUnit = nullptr;

    ScreenId oldScreen = GFX_SelectScreen(1);
    if (mode == g_selectionType) {
        GFX_SelectScreen(oldScreen);
        return;
    }

    // Timer 2 is given 0 for the switch and 1 again only on entering modes 1 to 4.
    Timer_SetTimer(2, 0);
    // A stored mode outside the table counts as 0, since oldMode indexes g_selectionTypeInfo
    // below.
    const uint16_t oldMode = g_selectionType < SELECTION_MODE_COUNT ? g_selectionType : 0;
    // Stored before the old mode is undone, so whatever the steps below call already sees the new
    // mode.
    g_selectionType = mode;
    g_selectionTypeNext = mode;
    g_selectionModeChanged = 1;

    switch (oldMode) {
        case 3:
            // The unit stays selected when going to mode 1, so an abort there can return to mode 3
            // with it.
            if (g_selectedUnit != nullptr && mode != 1 && mode != 3) {
                Unit_UpdateMapPresence(2, g_selectedUnit);
                g_selectedUnit = nullptr;
            }
            break;
        case 2:
            Map_SelectAtTile(g_placingFactoryPos);
            break;
        default:
            break;
    }
    // Takes back the cursor sprite and status message of the mode being left; mode 1 sets its own
    // sprite further down.
    if (oldMode == 1 || oldMode == 2 || oldMode == 4) {
        g_selectionCursorSprite = 0;
        Status_PostMessage(nullptr, -1);
    }

    const SelectionTypeInfo &info = g_selectionTypeInfo[mode];
    // The whole interface is repainted only when the old mode has its leave flag and the new one
    // its enter flag; other switches repaint just widgets and panel.
    if (g_selectionTypeInfo[oldMode].leaveFlag != 0 && info.enterFlag != 0) {
        g_viewportRedrawAll = 1;
        g_viewportDissolveIn = 1;
        GUI_PaintInterface(0);
    }

    Window_Select(info.windowIndex);
    if (info.windowIndex != 0) Window_PaintFrame(info.windowIndex, 0, 0);

    // Mode 0 leaves the widgets as they were. Otherwise each is hidden first, so what shows
    // depends on the new list and not on the old mode.
    if (mode != 0) {
        for (Widget *w = g_gameWidgets; w != nullptr; w = w->next) {
            w->state &= static_cast<uint8_t>(~WIDGET_STATE_SELECTED);
            Widget_Hide(w);
            if (GUI_ModeShowsWidget(info, w->index)) Widget_Show(w);
            Widget_Paint(w);
        }
        Widget_PaintList(g_gameWidgets);
        g_statusRedraw = 1;
    }

    switch (mode) {
        case 0:
            // Coming from mode 7 keeps the current pointer shape.
            if (oldMode != 7) GUI_SetArrowPointer();
            Window_Select(info.windowIndex);
            break;
        case 1:
            g_placingFactoryPos = g_mapCursorPosNext;
            GUI_PaintSelectionPanel(1);
            g_selectionCursorSprite = 5;
            Timer_SetTimer(2, 1);
            break;
        case 2:
            Unit_SetSelected(nullptr);
            GUI_PaintSelectionPanel(1);
            // 0xFFFF, nothing being placed, would index far past the type table. The type must be
            // set before mode 2 is entered for the layout to follow it.
            if (g_placingStructureType < STRUCTURE_MAX) {
                Map_SetSelectionLayout(g_structureTypeInfo[g_placingStructureType].layout);
            }
            Timer_SetTimer(2, 1);
            break;
        case 3:
        case 4:
            GUI_PaintSelectionPanel(1);
            Timer_SetTimer(2, 1);
            break;
        default:
            break;
    }
    GFX_SelectScreen(oldScreen);
}

// Rebuilds the whole game screen on screen 1 and brings it to the display only when screen is 0.
void GUI_PaintInterface(int16_t screen)
{
    ScreenId oldScreen = GFX_SelectScreen(1);
    g_viewportRedrawAll = 1;

    Sprites_LoadPicture("SCREEN.CPS", 1, nullptr);
    Draw_Sprite(1, Sprites_Get(11), 192, 0, 0, 0);
    // The house colours are applied once background and sprite are down, but before minimap and
    // panel, which are drawn unremapped on top.
    Draw_RemapRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, g_houseRemap);

    g_statusRedraw = 1;
    Minimap_RenderAll(1);
    GUI_FrameUpdate(-1);
    GUI_PaintSelectionPanel(1);
    Widget_Paint(Widget_FindByIndex(g_gameWidgets, 1));
    Widget_Paint(Widget_FindByIndex(g_gameWidgets, 2));

    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        Structure_RefreshAnimation(s);
    }
    // The search keeps its place in the filter, so it is set afresh before walking the units.
    filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        Unit_UpdateMapPresence(1, u);
    }

    const uint8_t house = static_cast<uint8_t>(g_playerHouseId);
    if (screen == 0) {
        GFX_SelectScreen(0);
        Cursor_HideLocked();
        // Horizontal positions and widths are in columns of 8 pixels here, so 320 / 8 = 40 columns
        // span the screen.
        Draw_CopyScreenRegion(0, 0, 0, 0, SCREEN_WIDTH / 8, SCREEN_HEIGHT, 1, 0);
        GUI_CreditsCounterTick(house, g_creditsShown == 0xFFFF ? 2 : 1);
        Draw_FadeToPalette(g_palette1, 15);
        Cursor_ShowLocked();
    }
    GFX_SelectScreen(oldScreen);
    // Mode 2 drops any roll in progress and sets the counter to the house's credits.
    GUI_CreditsCounterTick(house, 2);
    Input_Flush();
}

// Moves the roll by a quarter of the distance, at least a pixel and at most
// 16 whole credits, and carries whole digits into the value. The distance is
// taken in 32 bits: a 16-bit one turns negative beyond 32767 and would run
// the counter down to 0, where it would stick.
static void GUI_CreditsCounterStep(uint16_t credits)
{
    const int32_t d = static_cast<int32_t>(credits) - static_cast<int32_t>(s_creditsValue);
    if (d == 0) return;
    // Example: showing 100 with 160 credits gives d 60 and step 15; from offset 0 that is one
    // whole credit and 7 pixels, so 101 and offset 7. Below a distance of 8 the step is 1, so the
    // roll stops exactly on a digit.
    int32_t step = d / 4;
    if (step == 0) step = d > 0 ? 1 : -1;
    if (step > 128) step = 128;
    if (step < -128) step = -128;
    int32_t offset = s_creditsOffset + step;
    // Past 7 pixels a whole credit goes by, and only then is there a sound: 52 going up, 53 going
    // down.
    if (offset > 7 || offset < -7) Driver_PlayEffect(offset > 0 ? 52 : 53, 255);

    int32_t value = s_creditsValue;
    if (offset > 0) {
        value += offset / 8;
        offset %= 8;
    } else if (offset < 0) {
        // Rounds towards zero, as the upward branch does: -9 takes off one credit and leaves -1,
        // while -7 takes off none.
        value += (offset + 7) >> 3;
        offset = -((-offset) % 8);
    }
    if (value < 0 || (value == 0 && offset < 0)) {
        value = 0;
        offset = 0;
    }
    s_creditsValue = static_cast<uint16_t>(value);
    s_creditsOffset = static_cast<int16_t>(offset);
}

static uint16_t GUI_CreditsDigitSprite(char c)
{
    // Sprites 14 to 23 are the digits 0 to 9; the padding spaces get 13.
    return c >= '0' && c <= '9' ? static_cast<uint16_t>(14 + (c - '0')) : 13;
}

// Mode 0 moves the roll at most once per GUI tick and returns early when nothing changes, mode 1
// steps and draws at once, and mode 2 jumps to the house's credits.
void GUI_CreditsCounterTick(uint8_t houseId, uint16_t mode)
{
    const House *house = House_PoolGet(houseId);
    if (house == nullptr) return;

    if (mode == 0) {
        if (g_timerGUI < s_creditsNextTick) return;
        s_creditsNextTick = g_timerGUI + 1;
    }
    if (mode == 2) {
        g_creditsShown = s_creditsValue = house->credits;
        s_creditsOffset = 0;
    } else if (mode == 0 && house->credits == s_creditsValue && s_creditsOffset == 0) {
        return;
    }

    ScreenId oldScreen = GFX_SelectScreen(1);
    uint16_t oldWindow = Window_Select(4);

    GUI_CreditsCounterStep(house->credits);

    // The first number is the lower one and lies above the second. At value 100 and offset 3, 100
    // is at row -2 and 101 at row 6; at offset -3, 99 is at row -4 and 100 at row 4.
    int first = s_creditsValue, second = s_creditsValue, baseRow = 1;
    if (s_creditsOffset > 0) {
        second = s_creditsValue + 1;
    } else if (s_creditsOffset < 0) {
        baseRow = -7;
        if (s_creditsValue > 0) first = s_creditsValue - 1;
    }
    g_creditsShown = static_cast<uint16_t>(first);

    Draw_Sprite(1, Sprites_Get(12), 0, 0, 4, DRAWSPRITE_WINDOW_RELATIVE);
    char firstText[16], secondText[16];
    // Padding both to six places lines the digits up, so the loop can compare them place by place.
    std::snprintf(firstText, sizeof(firstText), "%6d", first);
    std::snprintf(secondText, sizeof(secondText), "%6d", second);
    const int offset = s_creditsOffset;
    for (int place = 0; place < 6; place++) {
        const int x = 4 + 10 * place;
        // Digits that agree stand still: from 120 to 121 only the last one rolls.
        if (firstText[place] == secondText[place]) {
            Draw_Sprite(1, Sprites_Get(GUI_CreditsDigitSprite(firstText[place])), x, 1, 4, DRAWSPRITE_WINDOW_RELATIVE);
            continue;
        }
        Draw_Sprite(1, Sprites_Get(GUI_CreditsDigitSprite(firstText[place])), x, baseRow - offset, 4,
                    DRAWSPRITE_WINDOW_RELATIVE);
        if (offset != 0) {
            Draw_Sprite(1, Sprites_Get(GUI_CreditsDigitSprite(secondText[place])), x, 8 - offset + baseRow, 4,
                        DRAWSPRITE_WINDOW_RELATIVE);
        }
    }

    if (oldScreen != 1) {
        const Window &w = g_windows[4];
        Cursor_ShieldWindow(5);
        // Window 4 is composed on screen 1 forty rows below where it appears, hence the y - 40. A
        // caller already on screen 1 gets no copy.
        Draw_CopyScreenRegion(w.x, w.y, w.x, w.y - 40, w.width, w.height, 1, oldScreen);
        Cursor_UnshieldWindow(5);
    }
    GFX_SelectScreen(oldScreen);
    Window_Select(oldWindow);
}

bool GUI_ObjectTitleClick(Widget *w)
{
    (void)w;
    const Object *o = Object_AtTile(g_mapCursorPosNext);
    if (o == nullptr) return false;
    // The tile comes from the object's own position, which need not be the tile that was looked
    // up.
    const PackedTile tile = Tile_PackedFromPos(o->position);
    Map_CentreViewportOn(tile);
    Map_SelectAtTile(tile);
    return false;
}

bool GUI_AbortModeClick(Widget *w)
{
    (void)w;
    if (g_placingStructureType != 0xFFFF) {
        Structure *factory = Structure_AtPackedTile(g_placingFactoryPos);
        if (g_placingStructure != nullptr) {
            // The structure goes back to its factory through linkedIndex. If no structure stands
            // on that tile any more, nothing would hold it, so its pool slot is freed.
            if (factory != nullptr) factory->o.linkedIndex = static_cast<uint8_t>(g_placingStructure->o.index);
            else Structure_PoolFree(g_placingStructure);
        }
        // Cleared before the switch, so code run by leaving mode 2 no longer sees a placement, nor
        // a pointer to a freed structure.
        g_placingStructureType = 0xFFFF;
        g_placingStructure = nullptr;
        GUI_SetSelectionMode(4);
        g_placementValid = 0;
    }
    if (g_targetingUnit != nullptr) {
        g_targetingUnit = nullptr;
        g_targetingAction = 0xFFFF;
        GUI_SetArrowPointer();
        // Ends in mode 4 instead if no unit is selected any more.
        GUI_SetSelectionMode(3);
    }
    return true;
}
