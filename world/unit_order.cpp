// Orders to units, the player's selection of a unit, its status line, and
// the snapping of a clicked tile to a unit next to it.
#include "world/unit.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"

#include <cstdio>
#include <cstring>

// An action takes effect by restarting the unit's script engine, while a destination is only
// stored on the unit as an encoded index. Selection is held in g_selectedUnit, and
// Unit_SetSelected changes it together with the panel mode, the status text and the redraw of the
// units involved. Releasing a unit from the player clears its allocated flag first, then drops any
// targeting and the selection through that same function.
Unit *g_selectedUnit;
Unit *g_targetingUnit;
uint16_t g_targetingAction = 0xFFFF;

// The engine is reset before variables[0] is filled and the entry for the unit's type is started,
// so the script begins afresh with the action as its first variable. Any action still waiting in
// nextAction is dropped.
static void ApplyAction(Unit *unit, uint8_t action)
{
    unit->action = action;
    unit->o.script.delay = 0;
    unit->nextAction = 0xFF;
    unit->stepGoal = WorldPos{0, 0};
    Script_InitEngine(&unit->o.script, g_unitScript);
    unit->o.script.variables[0] = action;
    Script_StartEntry(&unit->o.script, unit->o.type);
}

void Unit_ChangeAction(Unit *unit, uint8_t action)
{
    if (unit == nullptr || unit->action == ACTION_DIE || unit->action == ACTION_DESTRUCT) return;
    // Actions come from scripts and saved games: one past the table is no
    // order at all.
    if (action >= ACTION_MAX) return;
    // A switchType of 1 takes over at once, even in mid-step. Other actions do so only while
    // stepGoal is zero; otherwise they wait in nextAction, where a later order replaces an earlier
    // one.
    if (g_actionTypeInfo[action].switchType == 1 || unit->stepGoal == WorldPos{0, 0}) {
        ApplyAction(unit, action);
        return;
    }
    unit->nextAction = action;
}

void Unit_SetMoveTarget(Unit *unit, EncodedIndex target)
{
    // The comparison uses the target as given, before a tile is resolved. Repeating the stored
    // target keeps the route, but a tile that resolves to the stored unit or structure still goes
    // through and resets it.
    if (unit == nullptr || !Index_IsAlive(target) || target == unit->moveTarget) return;
    if (Index_Kind(target) == INDEX_TILE) {
        PackedTile tile = Index_TileToPacked(target);
        Unit *there = Unit_AtPackedTile(tile);
        // A unit on the tile wins over a structure there. The ordered unit itself does not count,
        // so its own tile falls through to the structure test.
        if (there != nullptr && there != unit) {
            target = Index_Make(there->o.index, INDEX_UNIT);
        } else if (Structure *s = Structure_AtPackedTile(tile)) {
            target = Index_Make(s->o.index, INDEX_STRUCTURE);
        }
    }
    Structure *s = Index_ToStructure(target);
    if (s != nullptr && s->o.houseId == Unit_CurrentHouse(unit)) {
        bool winged = g_unitTypeInfo[unit->o.type].movementType == MOVEMENT_WINGED;
        if (Unit_CanEnterStructure(unit, s) == 1 || winged) Object_LinkPartners(Index_Make(unit->o.index, INDEX_UNIT), target);
    }
    unit->moveTarget = target;
    // 0xFF in the first slot discards the planned route, which led to the old target.
    unit->route[0] = 0xFF;
}

Unit *Unit_DispatchIdleOfType(uint16_t type, uint8_t houseId, EncodedIndex destination, uint8_t create)
{
    PoolFilter filter = {houseId, type, 0xFFFF};
    Unit *found = nullptr;
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // The loop does not stop at a match, so the last idle unit in pool order is the one sent.
        if (u->o.linkedIndex == 0xFF && u->moveTarget == 0) found = u;
    }
    if (found == nullptr) {
        // Only a carryall can be made on demand; for other types the caller gets null when none is
        // idle.
        if (!create || type != UNIT_CARRYALL) return nullptr;
        g_loadInProgress++;
        found = Unit_New(0xFFFF, UNIT_CARRYALL, houseId, WorldPos{0, 0}, 96);
        // Lowered before the null test, so a failed creation leaves the counter balanced.
        g_loadInProgress--;
        if (found == nullptr) return nullptr;
        found->o.flags.byScenario = 1;
    }
    // Unlike a move order, the planned route is kept.
    found->moveTarget = destination;
    Object_SetPartner(&found->o, destination);
    return found;
}

void Unit_ReleaseFromPlayer(Unit *unit)
{
    if (unit == nullptr || Unit_CurrentHouse(unit) != g_playerHouseId || !unit->o.flags.allocated) return;
    unit->o.flags.allocated = 0;
    Unit_LeaveTeam(unit);
    if (unit != g_selectedUnit) return;
    if (g_selectionType == 1) {
        g_targetingAction = 0xFFFF;
        g_targetingUnit = nullptr;
        GUI_SetSelectionMode(4);
    }
    Unit_SetSelected(nullptr);
}

static void RedrawIfOnMap(Unit *unit)
{
    if (unit != nullptr && unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_REDRAW, unit);
}

void Unit_SetSelected(Unit *unit)
{
    if (unit == g_selectedUnit) return;
    Unit *previous = g_selectedUnit;
    // The house bound is tested before the shift, so an out-of-range player house never becomes a
    // shift count; the unit then counts as seen.
    bool unseen = unit != nullptr && g_playerHouseId < HOUSE_MAX && !(unit->o.seenByHouses & (1 << g_playerHouseId));
    // A unit that may not be selected also clears the current selection. Debug mode lifts both the
    // allocated and the seen conditions.
    if (unit == nullptr || (!g_debugGame && (!unit->o.flags.allocated || unseen))) {
        RedrawIfOnMap(previous);
        g_selectedUnit = nullptr;
        GUI_SetSelectionMode(4);
        return;
    }
    RedrawIfOnMap(previous);
    const UnitTypeInfo &info = g_unitTypeInfo[unit->o.type];
    if (Unit_CurrentHouse(unit) == g_playerHouseId) {
        Sound_PlayVoice(info.movementType == MOVEMENT_FOOT ? 18 : 19);
        Hint_Show(info.o.hintStringId, info.o.iconSpriteId);
    }
    Unit_ShowStatus(unit);
    g_selectedUnit = unit;
    if (previous != nullptr) GUI_PaintSelectionPanel(1);
    else GUI_SetSelectionMode(3);
    RedrawIfOnMap(unit);
    Map_MoveSelectionMarker(0xFFFF);
}

// The string id of a Harvester's load text.
static uint16_t HarvesterStatusId(const Unit *unit)
{
    uint16_t id = 121;
    uint8_t terrain = Map_TerrainTypeAt(Tile_PackedFromPos(unit->o.position));
    if (unit->action == ACTION_HARVEST && unit->load < 100 && (terrain == TERRAIN_SPICE || terrain == TERRAIN_THICK_SPICE)) id = 122;
    // Later tests override earlier ones: moving to a structure gives 123, and only when that fails
    // can variables[4] replace 121 or 122 with 124.
    if (unit->action == ACTION_MOVE && Index_Kind(unit->moveTarget) == INDEX_STRUCTURE) id = 123;
    else if (unit->o.script.variables[4] != 0) id = 124;
    // The texts for an empty load lie four ids higher: harvesting on spice with a load of 0 gives
    // 122 + 4 = 126.
    if (unit->load == 0) id = static_cast<uint16_t>(id + 4);
    return id;
}

void Unit_ShowStatus(Unit *unit)
{
    if (unit == nullptr) return;
    char text[81];
    const char *typeName = String_Get(g_unitTypeInfo[unit->o.type].o.nameStringId);
    if (unit->o.type == UNIT_SANDWORM) {
        snprintf(text, sizeof(text), "%s", typeName != nullptr ? typeName : "");
    } else {
        uint8_t house = Unit_CurrentHouse(unit);
        const char *houseName = house < HOUSE_MAX ? g_houseTypeInfo[house].name : "";
        if (typeName == nullptr) typeName = "";
        if (g_settings.language == LANGUAGE_FRENCH) snprintf(text, sizeof(text), "%s %s", typeName, houseName);
        else snprintf(text, sizeof(text), "%s %s", houseName, typeName);
    }
    if (unit->o.type == UNIT_HARVESTER) {
        // The load text is a format from the string file: only the checked
        // formatter may read it.
        size_t used = strlen(text);
        const char *format = String_Get(HarvesterStatusId(unit));
        if (format != nullptr) String_Format(text + used, sizeof(text) - used, format, {unit->load});
    }
    size_t length = strlen(text);
    // The full stop needs room for itself and the terminator. At length 79 they fill text[79] and
    // text[80], the last two bytes; at 80 the text stays as it is.
    if (length < 80) {
        text[length] = '.';
        text[length + 1] = '\0';
    }
    // The text goes in as an argument, so a percent sign in a name is not read as a format.
    Status_PostMessage("%s", 2, text);
}

PackedTile Unit_SnapTileToUnit(PackedTile tile)
{
    // Packed tiles use the low 12 bits, 0 to 4095; anything above comes back unchanged.
    if (tile & 0xF000) return tile;
    if (g_selectionType == 2 || Structure_AtPackedTile(tile) != nullptr || Map_TerrainTypeAt(tile) == TERRAIN_BLOOM) return tile;
    // Plain offsets on the packed number: a tile on the west edge looks at
    // the east end of the row above, as the game always has.
    static const int offsets[9] = {0, -1, 1, -64, 64, -65, -63, 65, 63};
    // The order decides which unit wins: the tile itself, then west, east, north and south, then
    // the diagonals. Tile 130 tries 130, 129, 131, 66, 194, 65, 67, 195 and 193.
    for (int offset : offsets) {
        int t = tile + offset;
        if (t < 0 || t > 4095) continue;
        if (Unit *u = Unit_AtPackedTile(static_cast<PackedTile>(t))) return Tile_PackedFromPos(u->o.position);
    }
    return tile;
}
