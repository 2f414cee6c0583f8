// The action panel composes on work screen 1 and goes to the display as one
// copy of window 6. It remembers what it drew last, so that the playing
// pass may call it every pass and pay only when something changed.
#include "gui/panel.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/cursor.h"
#include "gui/dialog.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "gui/viewport.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "world/house.h"
#include "world/map.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <initializer_list>

// GUI_ProductionLabel writes this and GUI_ProductionButtonClick acts on it without working it out
// again, so a click does what the last computed label says. It must be refreshed whenever the
// state of the structure is painted.
uint16_t g_productionLabel;

// What the last paint showed: 1 no selection, 2 unit, 3 structure, 4 to 6 target prompts, 7
// placement, 8 missile. It starts at 0, which is none of these, so the first call does not take
// the panel for already drawn.
static uint16_t s_panelKind;
// 0xFFFF stands for no object drawn. GUI_PaintSelectionPanel puts it back whenever another kind of
// panel is shown, so that selecting the same unit again repaints.
static uint16_t s_panelObjectIndex = 0xFFFF;
static uint16_t s_panelHitpoints;
static uint16_t s_panelHouse;
static uint16_t s_panelAction;
static uint16_t s_panelCountdown;
static uint16_t s_panelUpgradePoints;
static uint16_t s_panelLinked;
static uint16_t s_panelObjectType;
static uint16_t s_panelDeliveryCountdown;
// The structure's object flags packed into one word, so that a single comparison notices a change
// such as upgrading, repairing or on hold.
static uint32_t s_panelFlags;
static uint16_t s_panelMissileCountdown = 0xFFFF;

namespace {

constexpr uint16_t PANEL_WINDOW = 6;
constexpr uint8_t PANEL_TEXT_COLOUR = 29;
constexpr int SMALL_FONT_STYLE_10 = 0x11;
constexpr int SMALL_FONT_STYLE_20 = 0x21;
constexpr int CENTRED = 0x100;

// Gives an empty text for a missing string, because the result goes to a %s conversion, which must
// not receive a null pointer.
const char *Text(uint16_t id)
{
    const char *s = String_Get(id);
    return s != nullptr ? s : "";
}

// A data text, with its numbers through the checked formatter.
void PrintData(uint16_t id, int x, int y, uint8_t colour, int flags, std::initializer_list<FormatArg> args = {})
{
    char text[160];
    // Without arguments the text is printed as it stands. It goes through "%s" here and below, so
    // a percent sign in the data is not taken for a conversion by Text_Printf.
    if (args.size() == 0) {
        Text_Printf("%s", x, y, colour, 0, flags, Text(id));
        return;
    }
    String_Format(text, sizeof(text), String_Get(id), args);
    Text_Printf("%s", x, y, colour, 0, flags, text);
}

// Takes the shortcut from the first letter of the label itself, so the key follows the language of
// the texts. A missing string gives 0.
uint16_t KeyOfFirstChar(uint16_t stringId)
{
    const char *s = String_Get(stringId);
    return s != nullptr ? Widget_KeyForChar(static_cast<uint8_t>(s[0])) : 0;
}

Widget *GameWidget(uint16_t index)
{
    return Widget_FindByIndex(g_gameWidgets, index);
}

// Returns null for a type outside the table, so callers test the pointer instead of the range.
const UnitTypeInfo *UnitInfo(uint16_t type)
{
    return type < UNIT_MAX ? &g_unitTypeInfo[type] : nullptr;
}

const StructureTypeInfo *StructureInfo(uint16_t type)
{
    return type < STRUCTURE_MAX ? &g_structureTypeInfo[type] : nullptr;
}

// Null for a house number out of range; the callers then show 0 or treat the house as having no
// order under way.
House *HouseOf(uint8_t houseId)
{
    return houseId < HOUSE_MAX ? House_PoolGet(houseId) : nullptr;
}

uint8_t PlayerHouse()
{
    return static_cast<uint8_t>(g_playerHouseId);
}

// The painters and click procedures of the structure buttons share this lookup, so they act on the
// structure that is shown. A record whose used flag is clear counts as no structure.
Structure *CursorStructure()
{
    Structure *s = Structure_AtPackedTile(g_mapCursorPosNext);
    return s != nullptr && s->o.flags.used ? s : nullptr;
}

bool IsFactory(const Structure *s)
{
    const StructureTypeInfo *info = StructureInfo(s->o.type);
    return info != nullptr && (info->o.typeFlags & STRUCTUREFLAG_FACTORY) != 0;
}

// The four orders of the unit's buttons: its type's, or a fixed set for a
// unit of another house other than a Harvester (seen only with g_debugGame).
void UnitOrders(const Unit *u, uint16_t orders[4])
{
    static constexpr uint16_t foreign[4] = {ACTION_HUNT, ACTION_AREA_GUARD, ACTION_AMBUSH, ACTION_GUARD};
    const UnitTypeInfo *info = UnitInfo(u->o.type);
    const bool other = Unit_CurrentHouse(u) != PlayerHouse() && u->o.type != UNIT_HARVESTER;
    // A unit type outside the table gets the fixed set as well, so the four entries are filled in
    // either case.
    for (int i = 0; i < 4; i++) orders[i] = (other || info == nullptr) ? foreign[i] : info->o.actions[i];
}

// An order still waiting in nextAction (0xFF when there is none) wins over the running action, so
// its button is highlighted as soon as the order is given.
uint16_t CurrentOrder(const Unit *u)
{
    return u->nextAction != 0xFF ? u->nextAction : u->action;
}

uint16_t ActionStringId(uint16_t action)
{
    return action < ACTION_MAX ? g_actionTypeInfo[action].stringId : 0;
}

// A division by a value that the rules override may set to 0 shows 0.
int32_t Percent(int32_t part, int32_t whole)
{
    // Multiplies before it divides, as the other order would lose the fraction: 30 of 40 is 3000 /
    // 40 = 75, while 30 / 40 * 100 would be 0.
    return whole != 0 ? part * 100 / whole : 0;
}

// Button painters draw on work screen 1 when the display is the target and
// then copy their rectangle, grown by the one-pixel outline, to the display.
ScreenId ButtonBegin(bool *toDisplay)
{
    *toDisplay = GFX_IsSelectedScreen(0);
    // The result is the screen that was selected before; the painter must hand it to ButtonEnd on
    // its way out, so no return may stand between the two calls.
    return GFX_SelectScreen(*toDisplay ? 1 : -1);
}

// Restores the caller's screen and, if that was the display, copies the finished button there.
// When the caller draws on another screen nothing is copied, and bringing the button to the
// display is left to that caller.
void ButtonEnd(const Widget *w, bool toDisplay, ScreenId oldScreen)
{
    GFX_SelectScreen(oldScreen);
    if (!toDisplay) return;
    const WidgetRect r = Widget_GetRect(w);
    Cursor_ShieldRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    // Right and bottom are inclusive, so the size is the difference plus 1, plus 2 for the
    // outline. A button from 10 to 19 is 10 wide; the copy starts at 9 and is 19 - 10 + 3 = 12
    // wide.
    GFX_CopyRect(r.left - 1, r.top - 1, r.left - 1, r.top - 1, r.right - r.left + 3, r.bottom - r.top + 3, 1, 0);
    Cursor_UnshieldRect();
}

bool Pressed(const Widget *w)
{
    return (w->state & 0x04) != 0;
}

// The outline lies one pixel outside the widget's rectangle, which is why ButtonEnd copies a
// larger area. A filled bevel covers what is inside, so it has to be drawn before icons and text.
void ButtonFrame(const Widget *w, bool filled)
{
    const int x = Widget_GetRect(w).left, y = Widget_GetRect(w).top;
    Draw_RectOutline(x - 1, y - 1, x + w->width, y + w->height, 12);
    Draw_BevelBox(x, y, w->width, w->height, Pressed(w) ? 0 : 1, filled);
}

void DrawIcon(uint16_t spriteId, int x, int y, uint16_t shadePasses)
{
    const Sprite *sprite = Sprites_Get(spriteId);
    if (sprite == nullptr) return;
    // Shading needs the remap table; without it the icon is drawn plain instead of being left out,
    // so a pressed button still shows its picture.
    if (shadePasses != 0 && g_shadeRemap != nullptr) {
        Draw_Sprite(-1, sprite, x, y, 0, DRAWSPRITE_TABLE, g_shadeRemap, shadePasses);
    } else {
        Draw_Sprite(-1, sprite, x, y, 0, 0);
    }
}

void DrawTypeLine()
{
    Draw_Line(261, 95, 312, 95, 16);
}

void DrawStructureLines(Structure *s, const StructureTypeInfo &info)
{
    House *h = HouseOf(s->o.houseId);
    const int fontHeight = g_smallFont != nullptr ? g_smallFont->height : 0;
    switch (s->o.type) {
    case STRUCTURE_WINDTRAP: {
        DrawTypeLine();
        PrintData(89, 258, 88, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10);
        // The house's power use divided evenly among its windtraps: 90 used by 3 windtraps asks 30
        // of this one. Without a house or a counted windtrap it is 0.
        const int32_t need = (h != nullptr && h->windtrapCount != 0) ? h->powerUsage / h->windtrapCount : 0;
        // The type's power is negative for a producer, hence the minus sign, and output falls with
        // damage: power -100 at 50 of 200 hitpoints gives 25. The line below changes colour when
        // this is less than the need.
        const int32_t output = info.o.hitpoints != 0 ? -(static_cast<int32_t>(s->o.hitpoints) * info.power) / info.o.hitpoints : 0;
        Text_Printf("%3d", 292, 80 + 2 * fontHeight, PANEL_TEXT_COLOUR, 0, SMALL_FONT_STYLE_10, static_cast<int>(need));
        Text_Printf("%3d", 292, 80 + 3 * fontHeight, output < need ? 6 : PANEL_TEXT_COLOUR, 0, SMALL_FONT_STYLE_10,
                    static_cast<int>(output));
        break;
    }
    case STRUCTURE_REFINERY:
    case STRUCTURE_SILO: {
        DrawTypeLine();
        // Credits times storage passes 16 bits at once (1000 * 1005).
        uint32_t stored = 0;
        // Credits belong to the house, not to one building, so each shows its share by capacity:
        // 500 credits in a total storage of 2000 put 250 into a building that holds 1000. Credits
        // above the total storage show it as full.
        if (h != nullptr && h->storage != 0) {
            stored = info.storage;
            if (h->credits <= h->storage) stored = static_cast<uint32_t>(h->credits) * info.storage / h->storage;
        }
        // The capacity is printed as at most 1000, even where the type's storage is slightly
        // larger; the share before it is worked out with the real value.
        PrintData(88, 258, 88, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10, {stored, std::min<uint32_t>(info.storage, 1000)});
        break;
    }
    case STRUCTURE_REPAIR: {
        const Unit *u = Structure_LinkedUnit(s);
        const UnitTypeInfo *ut = u != nullptr ? UnitInfo(u->o.type) : nullptr;
        if (ut == nullptr) break;
        Draw_Sprite(1, Sprites_Get(ut->o.iconSpriteId), 260, 89, 0, 0);
        // A repair is measured against a quarter of the unit's build time, and the countdown keeps
        // its whole steps in the upper bits. With a build time of 80, b is 20; a countdown of 5 *
        // 256 leaves 5, so 15 of 20 shows 75.
        const int32_t b = ut->o.buildTime / 4;
        PrintData(46, 258, 116, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10, {Percent(b - (s->countdown >> 8), b)});
        break;
    }
    case STRUCTURE_OUTPOST:
        DrawTypeLine();
        PrintData(146, 258, 88, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10,
                  {h != nullptr ? h->seenAlliedUnits : 0, h != nullptr ? h->seenEnemyUnits : 0});
        break;
    default:
        break;
    }
}

// Widgets 8 to 11 are reused for whichever unit is selected, so their text and keys are filled in
// anew here. Button 8 + i carries orders[i], and GUI_UnitActionClick relies on that same mapping.
void DrawUnitButtons(Unit *u)
{
    Widget_Show(GameWidget(3));
    uint16_t orders[4];
    UnitOrders(u, orders);
    const uint16_t current = CurrentOrder(u);
    for (uint16_t i = 0; i < 4; i++) {
        Widget *w = GameWidget(static_cast<uint16_t>(8 + i));
        if (w == nullptr) continue;
        w->stringId = ActionStringId(orders[i]);
        w->shortcutKey = KeyOfFirstChar(w->stringId);
        // Cleared first, because the widget may still hold the second key that a language gave to
        // its previous order.
        w->shortcutKey2 = 0;
        if (g_settings.language == LANGUAGE_FRENCH && w->stringId == 2) w->shortcutKey2 = 39;
        if (g_settings.language == LANGUAGE_FRENCH && w->stringId == 7) w->shortcutKey2 = 19;
        if (g_settings.language == LANGUAGE_GERMAN && w->stringId == 4) w->shortcutKey2 = 23;
        Widget_Show(w);
        // The order in force is shown selected and the others are set back to normal, which also
        // removes the highlight left by a previous unit.
        if (orders[i] == current) Widget_SetSelected(w, false);
        else Widget_SetNormal(w, false);
    }
}

void DrawStructureButtons(Structure *s, const StructureTypeInfo &info)
{
    Widget_Show(GameWidget(3));
    Widget *service = GameWidget(4);
    if (service != nullptr) {
        bool shown = true, selected = false;
        // The order of the tests decides the label: a running upgrade comes first, then full
        // hitpoints offer an upgrade, and only a damaged structure offers or shows repair. A
        // structure at full hitpoints without upgrade points gets no service button.
        if (s->o.flags.upgrading) {
            service->stringId = 143;
            selected = true;
        } else if (s->o.hitpoints >= info.o.hitpoints) {
            service->stringId = 142;
            shown = s->upgradePoints != 0;
        } else if (s->o.flags.repairing) {
            service->stringId = 35;
            selected = true;
        } else {
            service->stringId = 34;
        }
        if (shown) {
            Widget_Show(service);
            if (selected) Widget_SetSelected(service, false);
            else Widget_SetNormal(service, false);
        }
    }

    if (s->o.type == STRUCTURE_STARPORT) {
        const House *h = HouseOf(s->o.houseId);
        // A list head of 0xFFFF means that nothing is on order; otherwise the text carries the
        // countdown to the delivery.
        if (h == nullptr || h->starportOrderHead == 0xFFFF) {
            PrintData(160, 258, 88, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10);
        } else {
            PrintData(161, 258, 88, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10, {h->starportCountdown});
        }
    }
    // A palace gets the production button only when its countdown has reached 0, whereas a factory
    // has it in each of its states.
    if (IsFactory(s) || (s->o.type == STRUCTURE_PALACE && s->countdown == 0)) {
        Widget_Show(GameWidget(5));
    }
    DrawStructureLines(s, info);
}

}  // namespace

// Derives the label from the structure's present state and stores it for the click procedure. It
// starts from 0, so with no structure, or one that produces nothing, a later click finds no action
// to perform.
uint16_t GUI_ProductionLabel()
{
    g_productionLabel = 0;
    const Structure *s = CursorStructure();
    if (s == nullptr) return g_productionLabel;
    // Tested before the factory states, so a factory being upgraded shows 144 even if it has a
    // product linked.
    if (s->o.flags.upgrading) {
        g_productionLabel = 144;
    } else if (IsFactory(s)) {
        // A linked index of 0xFF means no product in work (41). With one linked, on hold gives 40,
        // a countdown still running gives 46, and a countdown of 0 means finished: 38 for a
        // construction yard, whose building must be placed, and 39 for other factories.
        if (s->o.linkedIndex == 0xFF) g_productionLabel = 41;
        else if (s->o.flags.onHold) g_productionLabel = 40;
        else if (s->countdown != 0) g_productionLabel = 46;
        else g_productionLabel = s->o.type == STRUCTURE_CONSTRUCTION_YARD ? 38 : 39;
    } else if (s->o.type == STRUCTURE_PALACE && s->o.houseId < HOUSE_MAX) {
        const uint16_t weapon = g_houseTypeInfo[s->o.houseId].specialWeapon;
        // Weapons 1 to 3 become labels 42 to 44; another value leaves the label at 0.
        if (weapon >= 1 && weapon <= 3) g_productionLabel = static_cast<uint16_t>(41 + weapon);
    }
    return g_productionLabel;
}

// Works in two stages. The first picks what to show, with placement before missile, targeting,
// unit and structure, and returns early if the remembered values still match. The second rebuilds
// the whole window on screen 1 and copies it. A new detail in the panel needs a remembered value
// in the first stage, or its changes stay invisible until something else forces a repaint.
void GUI_PaintSelectionPanel(uint16_t force)
{
    const bool forced = force != 0;
    const uint8_t player = PlayerHouse();
    uint16_t kind;
    const ObjectTypeInfo *info = nullptr;
    bool foreign = false;
    Unit *unit = nullptr;
    Structure *structure = nullptr;

    if (g_selectionType == 2) {
        if (s_panelKind == 7 && !forced) return;
        kind = 7;
        if (const StructureTypeInfo *st = StructureInfo(g_placingStructureType)) info = &st->o;
    } else if (g_missileUnit != nullptr) {
        // The countdown is the only thing that changes in this panel, so it is painted once for
        // each new value.
        if (s_panelMissileCountdown == g_missileCountdown && !forced) return;
        s_panelMissileCountdown = g_missileCountdown;
        kind = 8;
        if (const UnitTypeInfo *ut = UnitInfo(g_missileUnit->o.type)) info = &ut->o;
        foreign = Unit_CurrentHouse(g_missileUnit) != player;
    } else if (g_selectedUnit != nullptr && g_selectionType == 1) {
        kind = g_targetingAction == ACTION_ATTACK ? 4 : g_targetingAction == ACTION_MOVE ? 5 : 6;
        if (!forced && (s_panelAction == g_targetingAction || s_panelKind == kind)) return;
    } else if (g_selectedUnit != nullptr) {
        unit = g_selectedUnit;
        if (!forced && s_panelObjectIndex == unit->o.index && s_panelHitpoints == unit->o.hitpoints &&
            s_panelHouse == unit->o.houseId && s_panelAction == unit->action) {
            return;
        }
        // Values compared above must also be stored here; one that is compared but not stored
        // would repaint the panel on each pass.
        s_panelObjectIndex = unit->o.index;
        s_panelHitpoints = unit->o.hitpoints;
        s_panelHouse = unit->o.houseId;
        s_panelAction = unit->action;
        kind = 2;
        if (const UnitTypeInfo *ut = UnitInfo(unit->o.type)) info = &ut->o;
        foreign = Unit_CurrentHouse(unit) != player;
    } else {
        const PackedTile t = g_mapCursorPosNext;
        // The range test must come first because it guards the index into g_mapTiles. A structure
        // on a veiled tile is treated as no selection, except in the debug scenario.
        if (t < 4096 && (g_mapTiles[t].isUnveiled || g_debugScenario != 0) && Map_TerrainTypeAt(t) == TERRAIN_STRUCTURE) {
            structure = CursorStructure();
        }
        if (structure != nullptr) {
            const House *h = HouseOf(structure->o.houseId);
            // Remembered so that the printed delivery time is refreshed as the house's countdown
            // runs, even when the structure itself has not changed.
            const uint16_t delivery = h != nullptr ? h->starportCountdown : 0;
            const uint32_t flags = Object_FlagsToWord(structure->o.flags);
            if (!forced && s_panelHitpoints == structure->o.hitpoints && s_panelObjectIndex == structure->o.index &&
                s_panelCountdown == structure->countdown && s_panelUpgradePoints == structure->upgradePoints &&
                s_panelLinked == structure->o.linkedIndex && s_panelObjectType == structure->objectType &&
                s_panelHouse == structure->o.houseId && s_panelDeliveryCountdown == delivery && s_panelFlags == flags) {
                return;
            }
            s_panelHitpoints = structure->o.hitpoints;
            s_panelObjectIndex = structure->o.index;
            s_panelCountdown = structure->countdown;
            s_panelUpgradePoints = structure->upgradePoints;
            s_panelLinked = structure->o.linkedIndex;
            s_panelObjectType = structure->objectType;
            s_panelHouse = structure->o.houseId;
            s_panelDeliveryCountdown = delivery;
            s_panelFlags = flags;
            const StructureTypeInfo *st = StructureInfo(structure->o.type);
            // DrawStructureButtons is later handed g_structureTypeInfo[type] without another range
            // test, so an unknown type has to leave here.
            if (st == nullptr) return;
            // Healthy means more than half of the type's hitpoints: with 200, 101 sets the flag
            // and 100 clears it.
            g_selectedStructureHealthy = st->o.hitpoints / 2 < structure->o.hitpoints ? 1 : 0;
            kind = 3;
            info = &st->o;
            foreign = structure->o.houseId != player;
            // The upgrade button shows only while points are due.
            if (structure->upgradePoints == 0 && Structure_CanUpgrade(structure)) structure->upgradePoints = 100;
            // Brings g_productionLabel up to date for GUI_ProductionButtonClick.
            GUI_ProductionLabel();
        } else {
            if (s_panelKind == 1 && !forced) return;
            kind = 1;
        }
    }
    // Forgets the object when another kind is shown. Otherwise returning to an unchanged unit
    // would match the old values and leave the previous panel standing.
    if (kind != 2 && kind != 3) s_panelObjectIndex = 0xFFFF;
    // Likewise for the missile: a later one that starts at the same countdown must still be
    // painted.
    if (kind != 8) s_panelMissileCountdown = 0xFFFF;
    s_panelKind = kind;

    // From here on, screen and window are switched and must be restored at the end, so the early
    // returns all lie above this point.
    const ScreenId oldScreen = GFX_SelectScreen(1);
    const uint16_t oldWindow = Window_Select(PANEL_WINDOW);
    // Hides the panel's widgets first; the code below shows only those that suit the selection, so
    // no button of the previous one stays active.
    for (uint16_t index : {7, 4, 6, 5, 3, 8, 9, 10, 11}) Widget_Hide(GameWidget(index));
    Window_PaintFrame(PANEL_WINDOW, 0, 0);

    if (kind != 1) {
        static constexpr uint16_t prompts[3] = {13, 14, 6};
        // The target kinds 4 to 6 index the prompts, so kind 5 gives 14; the other kinds use the
        // name of the object. 0 means no title.
        const uint16_t title = kind >= 4 && kind <= 6 ? prompts[kind - 4] : (info != nullptr ? info->nameStringId : 0);
        if (title != 0) PrintData(title, 288, 43, PANEL_TEXT_COLOUR, CENTRED | SMALL_FONT_STYLE_10);

        // The player's own factory shows widget 6 in place of its icon, which makes the picture
        // clickable. An icon id of 0xFFFF means that the type has none.
        if (kind == 4) Draw_Sprite(1, Sprites_Get(28), 258, 51, 0, 0);
        else if (kind == 5 || kind == 6) Draw_Sprite(1, Sprites_Get(29), 258, 51, 0, 0);
        else if (kind == 8) Draw_Sprite(1, Sprites_Get(30), 258, 51, 0, 0);
        else if (kind == 3 && !foreign && IsFactory(structure)) Widget_Show(GameWidget(6));
        else if (info != nullptr && info->iconSpriteId != 0xFFFF) Draw_Sprite(1, Sprites_Get(info->iconSpriteId), 258, 51, 0, 0);

        if (kind == 2 || kind == 3) {
            const uint16_t hitpoints = kind == 2 ? unit->o.hitpoints : structure->o.hitpoints;
            Draw_BarMeter(hitpoints, info != nullptr ? info->hitpoints : 0);
            Draw_Sprite(1, Sprites_Get(27), 292, 60, 0, 0);
            PrintData(49, 296, 65, PANEL_TEXT_COLOUR, SMALL_FONT_STYLE_10);
        }

        // For another house's object the panel stops at name, picture and hitpoints; orders and
        // internal figures appear only in the debug game.
        if (!foreign || g_debugGame != 0) {
            const uint8_t fg = g_windows[PANEL_WINDOW].fgColour;
            switch (kind) {
            case 2: DrawUnitButtons(unit); break;
            case 3: DrawStructureButtons(structure, g_structureTypeInfo[structure->o.type]); break;
            case 4: case 5: case 6: {
                static constexpr uint16_t texts[3] = {86, 87, 335};
                Widget_Show(GameWidget(7));
                PrintData(texts[kind - 4], 259, 76, fg, SMALL_FONT_STYLE_10);
                break;
            }
            case 7:
                Widget_Show(GameWidget(7));
                PrintData(84, 259, 84, fg, SMALL_FONT_STYLE_10);
                break;
            case 8:
                // Shows one less than the counter and never goes below 0: a countdown of 5 prints
                // 4, while 1 and 0 both print 0.
                PrintData(85, 259, 84, fg, SMALL_FONT_STYLE_10, {std::max<int32_t>(g_missileCountdown - 1, 0)});
                break;
            default: break;
            }
        }
    }

    const Window &win = g_windows[PANEL_WINDOW];
    // The display is touched only here, with the finished picture, so the steps of the composition
    // are never seen. The cursor is shielded around the copy because both write to the same
    // display.
    Cursor_ShieldWindow(PANEL_WINDOW);
    Draw_CopyScreenRegion(win.x, win.y, win.x, win.y, win.width, win.height, 1, 0);
    Cursor_UnshieldWindow(PANEL_WINDOW);
    Window_Select(oldWindow);
    GFX_SelectScreen(oldScreen);
}

void Widget_PaintLabelButton(Widget *w)
{
    if (w == nullptr) return;
    bool toDisplay;
    const ScreenId oldScreen = ButtonBegin(&toDisplay);
    ButtonFrame(w, true);
    const bool pressed = Pressed(w);
    // A selected button keeps its colour even while pressed, so the order in force can be told
    // from the others.
    uint8_t colour = (w->state & WIDGET_STATE_SELECTED) != 0 ? 6 : (pressed ? 14 : 15);
    // Label 34, the offer to repair, stands out in a colour of its own until it is pressed.
    if (w->stringId == 34 && !pressed) colour = 239;
    const WidgetRect r = Widget_GetRect(w);
    PrintData(w->stringId, r.left + w->width / 2, r.top + 1, colour, CENTRED | SMALL_FONT_STYLE_20);
    w->shortcutKey = KeyOfFirstChar(w->stringId);
    ButtonEnd(w, toDisplay, oldScreen);
}

void Widget_PaintProductionButton(Widget *w)
{
    if (w == nullptr) return;
    // The structure is looked up before ButtonBegin, so leaving without one does not leave work
    // screen 1 selected.
    Structure *s = CursorStructure();
    if (s == nullptr) return;
    const uint16_t label = GUI_ProductionLabel();
    bool toDisplay;
    const ScreenId oldScreen = ButtonBegin(&toDisplay);
    ButtonFrame(w, true);
    const bool pressed = Pressed(w);
    const int x = Widget_GetRect(w).left, y = Widget_GetRect(w).top;
    const bool yard = s->o.type == STRUCTURE_CONSTRUCTION_YARD;

    switch (label) {
    case 38: case 39: case 40: case 41: case 46: {
        const ObjectTypeInfo *product = nullptr;
        // In a construction yard objectType is a structure type, in other factories a unit type;
        // the two tables must not be mixed up. A yard also draws the footprint of the building,
        // one cell per tile.
        if (yard) {
            DrawIcon(63, x + 37, y + 5, pressed ? 2 : 0);
            const StructureTypeInfo *st = StructureInfo(s->objectType);
            const Sprite *cell = Sprites_Get(24);
            if (st != nullptr && st->layout < LAYOUT_MAX && cell != nullptr) {
                // One pixel is left between cells: with a cell 7 wide the step is 8, and the third
                // column starts at x + 38 + 16.
                const int step = Sprites_QueryWidth(cell) + 1;
                for (int row = 0; row < g_footprintSize[st->layout][1]; row++) {
                    for (int col = 0; col < g_footprintSize[st->layout][0]; col++) {
                        Draw_Sprite(-1, cell, x + 38 + col * step, y + 6 + row * step, 0, 0);
                    }
                }
            }
            if (st != nullptr) product = &st->o;
        } else if (const UnitTypeInfo *ut = UnitInfo(s->objectType)) {
            product = &ut->o;
        }
        if (product != nullptr) DrawIcon(product->iconSpriteId, x + 2, y + 2, pressed ? 1 : 0);
        break;
    }
    case 42: DrawIcon(30, x + 2, y + 2, 0); break;
    case 43: DrawIcon(94, x + 2, y + 2, 0); break;
    case 44: DrawIcon(96, x + 2, y + 2, 0); break;
    default: break;
    }

    const uint8_t colour = pressed ? 14 : 15;
    if (label == 144) {
        // Upgrade points count down from 100, so 30 left are shown as 70 done.
        PrintData(144, x + 1, y + w->height - 19, colour, SMALL_FONT_STYLE_20, {100 - s->upgradePoints});
    } else {
        int32_t percent = 0;
        if (label == 46) {
            uint32_t buildTime = 0;
            if (yard) {
                if (const StructureTypeInfo *st = StructureInfo(s->objectType)) buildTime = st->o.buildTime;
            } else if (s->o.type == STRUCTURE_REPAIR) {
                const Unit *u = Structure_LinkedUnit(s);
                if (const UnitTypeInfo *ut = u != nullptr ? UnitInfo(u->o.type) : nullptr) buildTime = ut->o.buildTime;
            } else if (const UnitTypeInfo *ut = UnitInfo(s->objectType)) {
                buildTime = ut->o.buildTime;
            }
            const int32_t t = static_cast<int32_t>(buildTime);
            // The remaining time is rounded up, so 100 is not shown while the countdown still
            // runs. With a build time of 50, a countdown of 257 counts as 2 and gives 48 * 100 /
            // 50 = 96.
            percent = Percent(t - static_cast<int32_t>((static_cast<uint32_t>(s->countdown) + 255) >> 8), t);
        }
        PrintData(label, x + w->width / 2, y + w->height - 9, label == 38 ? 239 : colour, CENTRED | SMALL_FONT_STYLE_20,
                  {percent});
    }
    // Labels 46 and 144 borrow the key of text 40, so the same key puts production on hold and
    // resumes it.
    w->shortcutKey = KeyOfFirstChar(label == 46 || label == 144 ? 40 : label);
    ButtonEnd(w, toDisplay, oldScreen);
}

void Widget_PaintPortraitButton(Widget *w)
{
    if (w == nullptr) return;
    uint16_t icon = 0xFFFF;
    if (g_selectedUnit != nullptr) {
        if (const UnitTypeInfo *ut = UnitInfo(g_selectedUnit->o.type)) icon = ut->o.iconSpriteId;
    } else if (const Structure *s = CursorStructure()) {
        if (const StructureTypeInfo *st = StructureInfo(s->o.type)) icon = st->o.iconSpriteId;
    }
    // Leaves before the screen is switched, so nothing has to be restored.
    if (icon == 0xFFFF) return;
    bool toDisplay;
    const ScreenId oldScreen = ButtonBegin(&toDisplay);
    const int x = Widget_GetRect(w).left, y = Widget_GetRect(w).top;
    Draw_RectOutline(x - 1, y - 1, x + w->width, y + w->height, 12);
    DrawIcon(icon, x, y, Pressed(w) ? 1 : 0);
    // Drawn after the icon and unfilled, so that the edge lies over the picture without covering
    // it.
    Draw_BevelBox(x, y, w->width, w->height, Pressed(w) ? 0 : 1, false);
    ButtonEnd(w, toDisplay, oldScreen);
}

// Carries out what the label promises, and the next label follows from the state changed here: 46
// sets on hold and leads to 40, and 40 clears it again. Labels 39 and 144 have no action.
bool GUI_ProductionButtonClick(Widget *w)
{
    (void)w;
    Structure *s = CursorStructure();
    if (s == nullptr) return false;
    switch (g_productionLabel) {
    case 38:
        // Walls and slabs wait in the fixed records 79 to 81.
        if (s->o.type != STRUCTURE_CONSTRUCTION_YARD || s->o.linkedIndex >= STRUCTURE_POOL_SIZE) break;
        // Hands the finished building from the yard to the placement mode. The record must be
        // fetched before linkedIndex is set to 0xFF below, since that index is the yard's only
        // link to it; afterwards the yard counts as idle.
        g_placingStructure = Structure_PoolGet(s->o.linkedIndex);
        g_placingStructureType = s->objectType;
        g_placementValid = s->objectType < STRUCTURE_MAX
                               ? Structure_CheckPlacement(g_mapCursorPos, static_cast<uint8_t>(s->objectType)) : 0;
        s->o.linkedIndex = 0xFF;
        // Remembers the tile of the yard, because the cursor moves away from it while the player
        // looks for a place.
        g_placingFactoryPos = g_mapCursorPosNext;
        GUI_SetSelectionMode(2);
        break;
    case 40:
        // Repairing and upgrading are cleared along with the hold, so production resumes without
        // either of them still marked as running.
        s->o.flags.repairing = 0;
        s->o.flags.onHold = 0;
        s->o.flags.upgrading = 0;
        break;
    case 41:
        // Repeats the type already chosen; GUI_PortraitClick passes PRODUCTION_WINDOW instead.
        Structure_StartProduction(s, s->objectType);
        break;
    case 42: case 43: case 44:
        Structure_FirePalaceWeapon(s);
        break;
    case 46:
        s->o.flags.onHold = 1;
        break;
    default:
        break;
    }
    return false;
}

bool GUI_ServiceToggleClick(Widget *w)
{
    Structure *s = CursorStructure();
    if (s == nullptr) return false;
    // One button serves both jobs: an upgrade is tried only when the repair call reports false.
    if (!Structure_SetRepairing(s, -1, w)) Structure_SetUpgrading(s, -1, w);
    return false;
}

bool GUI_PortraitClick(Widget *w)
{
    (void)w;
    if (g_selectedUnit != nullptr) {
        Unit_ShowStatus(g_selectedUnit);
        return false;
    }
    Structure *s = CursorStructure();
    // Structures that are not factories ignore the click.
    if (s != nullptr && IsFactory(s)) Structure_StartProduction(s, PRODUCTION_WINDOW);
    return false;
}

bool GUI_UnitActionClick(Widget *w)
{
    Unit *u = g_selectedUnit;
    if (w == nullptr || u == nullptr || w->index < 8 || w->index > 11) return false;
    uint16_t orders[4];
    // Fetched through the same helper as in DrawUnitButtons, so the button number leads to the
    // order that was painted on it.
    UnitOrders(u, orders);
    uint16_t order = orders[w->index - 8];
    // With the enhanced rules, holding either of these keys turns guard into area guard and attack
    // into ambush; other orders stay as they are.
    if (g_enhancedRules != 0 && (Input_Test(44) || Input_Test(57))) {
        if (order == ACTION_GUARD) order = ACTION_AREA_GUARD;
        else if (order == ACTION_ATTACK) order = ACTION_AMBUSH;
    }
    // Read before Unit_ChangeAction, since the previous order is needed at the end to find the
    // button to reset.
    const uint16_t current = CurrentOrder(u);

    // A deviated unit does not obey at once: a click lowers the deviation by 5, and while any is
    // left the order is dropped and the button goes back to normal.
    if (u->deviation != 0) {
        Unit_ReduceDeviation(u, 5);
        if (u->deviation != 0) {
            Widget_SetNormal(w, false);
            return true;
        }
    }

    Widget_SetSelected(w, false);
    if (order >= ACTION_MAX) return true;
    const ActionTypeInfo &action = g_actionTypeInfo[order];
    // An order that needs another selection mode, such as picking a target, is only noted here
    // together with its unit. The unit keeps its present action and targets until that mode
    // completes the order.
    if (action.selectionType != g_selectionType) {
        g_targetingAction = order;
        g_targetingUnit = u;
        GUI_SetSelectionMode(action.selectionType);
        return true;
    }

    // The order takes effect at once. Partner, targets and route of the old order are cleared
    // first, so the unit does not carry on towards them under the new action; 0xFF in the first
    // step marks an empty route.
    Object_ClearPartner(&u->o);
    u->attackTarget = 0;
    u->moveTarget = 0;
    u->route[0] = 0xFF;
    Unit_ChangeAction(u, static_cast<uint8_t>(order));
    const UnitTypeInfo *ut = UnitInfo(u->o.type);
    // Only units on foot answer by voice here, and a negative sound id means that the action has
    // none.
    if (ut != nullptr && ut->movementType == MOVEMENT_FOOT && action.soundId >= 0) {
        Sound_PlayVoice(static_cast<uint16_t>(action.soundId));
    }
    // Giving the same order again must skip this loop, or the button just selected would be set
    // back to normal.
    if (order != current) {
        for (uint16_t i = 0; i < 4; i++) {
            if (orders[i] == current) Widget_SetNormal(GameWidget(static_cast<uint16_t>(8 + i)), false);
        }
    }
    return true;
}
