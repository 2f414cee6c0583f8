// Selection on the map: applying the interface's selection mode to a tile.
#include "frame/game.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/viewport.h"
#include "world/map.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

namespace {
constexpr uint16_t FULLY_VEILED_OVERLAY = 0x7F;
}

void Map_SelectAtTile(PackedTile tile)
{
    if (g_selectionType == 1) return;
    if (g_selectionType == 2) {
        // The build-location test belongs to the placing of structures; the
        // rectangle follows the pointer here.
        g_mapCursorPosNext = tile;
        return;
    }
    if (tile == 0xFFFF || (tile & 0xF000) != 0 ||
        (g_debugScenario == 0 && g_mapTiles[tile].overlayTileId == FULLY_VEILED_OVERLAY)) {
        Map_SetSelectionLayout(LAYOUT_1x1);
        g_mapCursorPosNext = tile;
        return;
    }

    Object *o = g_mapTiles[tile].hasStructure ? Object_AtTile(tile) : nullptr;
    Structure *s = (o != nullptr && !o->flags.isUnit) ? reinterpret_cast<Structure *>(o) : nullptr;
    if (s != nullptr && s->o.type < STRUCTURE_MAX) {
        const StructureTypeInfo &st = g_structureTypeInfo[s->o.type];
        if (s->o.houseId == g_playerHouseId && g_selectionType != 0) Hint_Show(st.o.hintStringId, st.o.iconSpriteId);
        tile = Tile_PackedFromPos(s->o.position);
        Map_SetSelectionLayout(st.layout);
        Structure_RefreshAnimation(s);
    } else {
        Map_SetSelectionLayout(LAYOUT_1x1);
    }

    Object *on = g_mapTiles[tile & 0xFFF].hasUnit ? Object_AtTile(tile & 0xFFF) : nullptr;
    Unit *u = (on != nullptr && on->flags.isUnit) ? reinterpret_cast<Unit *>(on) : nullptr;
    if (u == nullptr) {
        if (g_selectedUnit != nullptr) Unit_SetSelected(nullptr);
    } else if (u->o.type != UNIT_CARRYALL) {
        Unit_SetSelected(u);
    }
    g_mapCursorPosNext = tile;
}
