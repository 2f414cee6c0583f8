// Selection on the map: the click procedure that the viewport, its scroll
// edges, the minimap and the screen behind them share, applying the
// interface's selection mode to a tile, and stepping through the
// selectable objects in view.
#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/sprites.h"
#include "gui/cursor.h"
#include "gui/status.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/object.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>

static uint32_t s_mapClickTick;
static uint32_t s_mapScrollTick;
static uint32_t s_pointerShapeTick;

// The ticks are compared as g_timerGame > tick + n, so values left from a higher clock would hold
// back clicks and edge scrolling until the clock had passed them again.
void Viewport_ResetMapAreaTimes()
{
    s_mapClickTick = 0;
    s_mapScrollTick = 0;
    s_pointerShapeTick = 0;
}

namespace {

constexpr uint8_t s_pointerHotspots[6][2] = {{0, 0}, {5, 0}, {8, 5}, {5, 8}, {0, 5}, {8, 8}};

// Widgets 39 to 45: the pointer sprite of each and the scroll direction of
// the four edges (0xFF none).
struct MapArea {
    uint16_t pointer;     // 0xFFFF: the selection mode's pointer
    uint8_t direction;
};
constexpr MapArea s_mapAreas[7] = {
    {1, 0}, {2, 2}, {4, 6}, {3, 4}, {0xFFFF, 0xFF}, {0xFFFF, 0xFF}, {0, 0xFF},
};

constexpr uint16_t WIDGET_VIEWPORT = 43;
constexpr uint16_t WIDGET_MINIMAP = 44;
constexpr uint16_t WIDGET_BACKGROUND = 45;

bool IsFullyVeiled(PackedTile tile)
{
    return g_debugScenario == 0 && g_mapTiles[tile].overlayTileId == g_tileIdVeiled;
}

void SetPointer(uint16_t sprite)
{
    // Returning early keeps s_pointerShapeTick at the moment the sprite really changed.
    // Viewport_MapAreaClick calls this each time it handles a map area, and renewing the tick
    // every time would keep a resting pointer from scrolling at the edges.
    if (sprite == g_cursorSpriteId) return;
    s_pointerShapeTick = g_timerGame;
    const uint8_t *hot = s_pointerHotspots[sprite < 6 ? sprite : 0];
    Sprites_SetPointerShape(hot[0], hot[1], Sprites_Get(sprite));
    g_cursorSpriteId = sprite;
}

// The tile under a pointer position; 0xFFFF when it lies off the map.
PackedTile TileAt(uint16_t widget, int x, int y)
{
    // Positions outside the square are pulled to its nearest tile, so the minimap does not give
    // 0xFFFF. With mapScale 1 a tile is two pixels wide: x 270 gives column (270 - 256) / 2 = 7 of
    // the play area.
    if (widget == WIDGET_MINIMAP) {
        const MapPlayArea r = Map_PlayArea();
        const int step = g_scenario.mapScale + 1;
        const int col = std::min((std::max(x, 256) - 256) / step, r.width - 1);
        const int row = std::min((std::max(y, 136) - 136) / step, r.height - 1);
        return static_cast<PackedTile>((r.y + row) * 64 + r.x + col);
    }
    // Tiles are 16 pixels wide and the viewport starts at y 40. With g_tacticalPos 650 (column 10,
    // row 10), the point 35, 75 lies two tiles right and two down: column 12, row 12, tile 780.
    const int col = g_tacticalPos % 64 + x / 16, row = g_tacticalPos / 64 + (y - 40) / 16;
    if (col < 0 || col > 63 || row < 0 || row > 63) return 0xFFFF;
    return static_cast<PackedTile>(row * 64 + col);
}

void GiveTargetOrder(PackedTile t)
{
    Status_PostMessage(nullptr, -1);
    if (g_missileUnit != nullptr) {
        Unit_LaunchPendingMissile(t);
        return;
    }
    Unit *u = g_targetingUnit;
    const uint16_t action = g_targetingAction;
    if (u != nullptr && action < ACTION_MAX) {
        // The old orders are wiped before the new action is set, so the unit does not carry on
        // with an earlier target or route.
        Object_ClearPartner(&u->o);
        u->attackTarget = 0;
        u->moveTarget = 0;
        u->route[0] = 0xFF;
        if (action == ACTION_MOVE || action == ACTION_HARVEST) {
            const EncodedIndex target = Index_Make(t, INDEX_TILE);
            Unit_ChangeAction(u, static_cast<uint8_t>(action));
            if (action == ACTION_MOVE) Unit_SetMoveTarget(u, target);
            else u->moveTarget = target;
        } else {
            // Move and harvest use the exact tile clicked; the other orders take the tile that
            // Unit_SnapTileToUnit returns.
            const EncodedIndex target = Index_Make(Unit_SnapTileToUnit(t), INDEX_TILE);
            Unit_ChangeAction(u, static_cast<uint8_t>(action));
            Unit_SetAttackTarget(u, target);
            if (Unit *victim = Index_Kind(u->attackTarget) == INDEX_UNIT ? Index_ToUnit(u->attackTarget) : nullptr) {
                victim->blinkCounter = 8;
            }
        }
        if (g_voiceEnabled == 0) {
            Driver_PlayEffect(36, 255);
        } else if (u->o.type < UNIT_MAX && g_unitTypeInfo[u->o.type].movementType == MOVEMENT_FOOT) {
            if (g_actionTypeInfo[action].soundId >= 0) Sound_PlayVoice(static_cast<uint16_t>(g_actionTypeInfo[action].soundId));
        } else {
            // The screens' generator: the game logic's draws must not move.
            Sound_PlayVoice(Random_LcgRange(0, 1) == 1 ? 17 : 20);
        }
    }
    g_targetingAction = 0xFFFF;
    g_targetingUnit = nullptr;
    GUI_SetSelectionMode(3);
}

// Puts the waiting structure at g_mapCursorPosNext, the site that Map_SelectAtTile stores in mode
// 2 as the pointer moves, not at a tile handed over by the click.
void PlaceStructure()
{
    Structure *s = g_placingStructure;
    const uint16_t k = g_placingStructureType;
    if (s == nullptr || k >= STRUCTURE_MAX) return;
    const StructureTypeInfo &info = g_structureTypeInfo[k];
    House *h = g_playerHouseId < HOUSE_MAX ? House_PoolGet(static_cast<uint8_t>(g_playerHouseId)) : nullptr;

    // A refusal leaves g_placingStructure, its type and the selection mode as they were, so the
    // player can try another site.
    if (!Structure_PutOnMap(s, g_mapCursorPosNext)) {
        Sound_PlayEffect(47);
        if (k > STRUCTURE_CONCRETE4) {
            Hint_Show(365, 0xFFFF);
            char text[160];
            const char *name = String_Get(info.o.nameStringId);
            String_Format(text, sizeof(text), String_Get(134), {name != nullptr ? name : ""});
            Status_PostMessage("%s", 2, text);
        } else {
            const char *text = String_Get(135);
            Status_PostMessage("%s", 2, text != nullptr ? text : "");
        }
        return;
    }

    Sound_PlayEffect(20);
    if (h != nullptr && k == STRUCTURE_PALACE) h->basePosition = s->o.position;
    if (h != nullptr && k == STRUCTURE_REFINERY && g_loadInProgress == 0) {
        // The delivery itself notes a harvester it could not bring when none
        // was owed yet; one refinery owes one harvester, not two.
        const uint16_t owed = h->harvesterPending;
        g_loadInProgress++;
        Unit *harvester = Unit_DeliverToHouse(h->index, UNIT_HARVESTER, Index_Make(s->o.index, INDEX_STRUCTURE));
        g_loadInProgress--;
        // With 0 owed and no harvester brought, the count becomes 1; if the delivery has already
        // raised it to 1, it differs from owed and stays 1.
        if (harvester == nullptr && h->harvesterPending == owed) h->harvesterPending++;
        else if (harvester != nullptr) harvester->home = Index_Make(s->o.index, INDEX_STRUCTURE);
    }

    GUI_SetSelectionMode(4);
    Structure *factory = Structure_AtPackedTile(g_placingFactoryPos);
    // The factory gets a new choice when its objectType is not among the types it can build now.
    // The test against 32 comes first because it keeps the shift within a 32-bit mask.
    if (factory != nullptr && factory->o.flags.used &&
        (factory->objectType >= 32 || ((Structure_GetBuildableTypes(factory) >> factory->objectType) & 1) == 0)) {
        Structure_StartProduction(factory, PRODUCTION_CHOOSE);
    }

    g_placingStructure = nullptr;
    g_placingStructureType = 0xFFFF;
    g_placementValid = 0;
    Hint_Show(info.o.hintStringId, info.o.iconSpriteId);
    if (h != nullptr) {
        House_SwitchRadar(h->index);
        if (h->powerUsage > h->powerOutput && (h->ownedTypes & (1u << STRUCTURE_OUTPOST)) != 0) {
            const char *text = String_Get(332);
            Status_PostMessage("%s", 3, text != nullptr ? text : "");
        }
    }
}

bool TileInView(PackedTile tile)
{
    const int col = tile % 64 - g_tacticalPos % 64, row = tile / 64 - g_tacticalPos / 64;
    return col >= 0 && col < 15 && row >= 0 && row < 10;
}

bool IsCandidate(const Object *o)
{
    return g_playerHouseId < HOUSE_MAX && (o->seenByHouses & (1u << g_playerHouseId)) != 0 &&
           TileInView(Tile_PackedFromPos(o->position));
}

}  // namespace

// The hit test of the widget scan counts one pixel more on each far side,
// and the areas are scanned in index order: y 40 belongs to the top edge
// (39), x 0..2 to the left edge (41) and x 240 to the right edge (40).
bool Viewport_MapAreaClick(Widget *w)
{
    if (w == nullptr || w->index < 39 || w->index > WIDGET_BACKGROUND) return true;
    const MapArea &area = s_mapAreas[w->index - 39];
    SetPointer(area.pointer == 0xFFFF ? g_selectionCursorSprite : area.pointer);
    if (w->index == WIDGET_BACKGROUND) return true;

    const uint8_t e = w->lastEvent;
    bool press = false, hold = false;
    // A press clears g_selectionModeChanged, and holding counts only while it stays clear. Once
    // the flag is set with the button still down, that hold is ignored until the next press, so
    // one click does not act again in a new mode.
    if ((e & 0x11) != 0) {
        g_selectionModeChanged = 0;
        press = true;
    } else if ((e & 0x22) != 0 && g_selectionModeChanged == 0) {
        hold = true;
    }
    // At most one press or hold in three ticks gets through: after one at tick 100 the next is
    // taken at 103. One that comes too early is handled below as if no button were down.
    if (g_enhancedRules != 0 && (press || hold)) {
        if (g_timerGame > s_mapClickTick + 2) {
            s_mapClickTick = g_timerGame;
        } else {
            press = hold = false;
        }
    }

    // An edge scrolls at once on a press or hold. Under a resting pointer it waits until more than
    // 10 ticks after the last scroll and more than 20 after the pointer changed shape, and in
    // modes 3 and 4 it also needs the autoScroll option.
    if (area.direction != 0xFF) {
        if (press || hold) {
            s_mapScrollTick = g_timerGame;
            Map_ScrollViewport(area.direction);
        } else if (g_timerGame > s_mapScrollTick + 10 && g_timerGame > s_pointerShapeTick + 20 &&
                   (g_gameOptions.autoScroll != 0 || (g_selectionType != 3 && g_selectionType != 4))) {
            s_mapScrollTick = g_timerGame;
            Map_ScrollViewport(area.direction);
        }
        return true;
    }

    const PackedTile t = press ? TileAt(w->index, g_mouseClickX, g_mouseClickY) : TileAt(w->index, g_mouseX, g_mouseY);
    if (t == 0xFFFF) return true;

    if (!press) {
        // Without a press the pointer still has work: holding on the minimap drags the viewport
        // along, and in mode 2 the placement site follows the pointer, which PlaceStructure relies
        // on.
        if (hold && w->index == WIDGET_MINIMAP) Map_CentreViewportOn(t);
        else if (g_selectionType == 2) Map_SelectAtTile(t);
        else if (g_selectionType == 1) Map_SelectAtTile(Unit_SnapTileToUnit(t));
        return true;
    }

    // Modes 1 and 2 are tested before the widget, so an order or a placement can be given from the
    // minimap too.
    if (g_selectionType == 1) {
        GiveTargetOrder(t);
    } else if (g_selectionType == 2) {
        PlaceStructure();
    } else if (w->index == WIDGET_VIEWPORT) {
        const PackedTile picked = g_debugScenario != 0 ? t : Unit_SnapTileToUnit(t);
        // The bound on picked comes before IsFullyVeiled, which indexes the map with it. In normal
        // play an empty or veiled tile leaves the selection unchanged.
        if (g_debugScenario != 0 || (picked < 4096 && !IsFullyVeiled(picked) && Object_AtTile(picked) != nullptr)) {
            Map_SelectAtTile(picked);
            if (g_selectedUnit != nullptr) Unit_ShowStatus(g_selectedUnit);
        }
        if ((e & 0x10) != 0) Map_CentreViewportOn(t);
    } else {
        Map_CentreViewportOn(t);
    }
    return true;
}

void Map_SelectAtTile(PackedTile tile)
{
    if (g_selectionType == 1) return;
    if (g_selectionType == 2) {
        if (tile < 4096 && g_placingStructureType < STRUCTURE_MAX) {
            g_placementValid = Structure_CheckPlacement(tile, static_cast<uint8_t>(g_placingStructureType));
        } else {
            g_placementValid = 0;
        }
        g_mapCursorPosNext = tile;
        return;
    }
    // An off-map or veiled tile moves the cursor but does not touch the selected unit. The test
    // also keeps the tile within the 4096 entries indexed below.
    if (tile == 0xFFFF || (tile & 0xF000) != 0 || IsFullyVeiled(tile)) {
        Map_SetSelectionLayout(LAYOUT_1x1);
        g_mapCursorPosNext = tile;
        return;
    }

    Object *o = g_mapTiles[tile].hasStructure ? Object_AtTile(tile) : nullptr;
    Structure *s = (o != nullptr && !o->flags.isUnit) ? reinterpret_cast<Structure *>(o) : nullptr;
    if (s != nullptr && s->o.type < STRUCTURE_MAX) {
        const StructureTypeInfo &st = g_structureTypeInfo[s->o.type];
        if (s->o.houseId == g_playerHouseId && g_selectionType != 0) Hint_Show(st.o.hintStringId, st.o.iconSpriteId);
        // A click on any part of a structure moves the cursor to the tile of its position, to go
        // with the layout set next. The unit test below then looks at that tile.
        tile = Tile_PackedFromPos(s->o.position);
        Map_SetSelectionLayout(st.layout);
        Structure_RefreshAnimation(s);
    } else {
        Map_SetSelectionLayout(LAYOUT_1x1);
    }

    Object *on = g_mapTiles[tile & 0xFFF].hasUnit ? Object_AtTile(tile & 0xFFF) : nullptr;
    Unit *u = (on != nullptr && on->flags.isUnit) ? reinterpret_cast<Unit *>(on) : nullptr;
    // No unit on the tile ends the unit selection; a carryall leaves the earlier selection
    // standing.
    if (u == nullptr) {
        if (g_selectedUnit != nullptr) Unit_SetSelected(nullptr);
    } else if (u->o.type != UNIT_CARRYALL) {
        Unit_SetSelected(u);
    }
    g_mapCursorPosNext = tile;
}

// One pass over the units and then the structures finds first, last and the neighbours of the
// current object. With candidates A, B, C and B current, forward takes C and backward A; from C
// forward wraps to A, from A backward wraps to C.
void Map_CycleSelection(uint8_t forward)
{
    const Object *current = nullptr;
    if (g_selectedUnit != nullptr && TileInView(Tile_PackedFromPos(g_selectedUnit->o.position))) {
        current = &g_selectedUnit->o;
    } else if (const Structure *s = Structure_AtPackedTile(g_mapCursorPosNext)) {
        if (s->o.flags.used && TileInView(Tile_PackedFromPos(s->o.position))) current = &s->o;
    }

    const Object *first = nullptr, *last = nullptr, *before = nullptr, *after = nullptr;
    bool passedCurrent = false;
    auto visit = [&](const Object *o) {
        if (!IsCandidate(o)) return;
        if (first == nullptr) {
            first = o;
            if (current == nullptr) current = o;
        }
        if (o == current) {
            passedCurrent = true;
        } else if (!passedCurrent) {
            before = o;
        } else if (after == nullptr) {
            after = o;
        }
        last = o;
    };
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        if (u->o.type < UNIT_MAX && (g_unitTypeInfo[u->o.type].o.typeFlags & 0x200) != 0) visit(&u->o);
    }
    filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        visit(&s->o);
    }
    if (first == nullptr) return;
    // A current object that is not among the candidates has neither
    // neighbour: forward takes the first, backward the last.
    if (!passedCurrent) before = nullptr;
    const Object *chosen = forward != 0 ? (after != nullptr ? after : first) : (before != nullptr ? before : last);
    // Going through Map_SelectAtTile applies its mode rules: mode 1 changes nothing and mode 2
    // moves the placement site.
    Map_SelectAtTile(Tile_PackedFromPos(chosen->position));
}
