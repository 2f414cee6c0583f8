/*
 * Builds a playable world from a scenario, and derives the run-time state that the stored records
 * do not carry. Game_StartScenario drives the sequence: Game_LoadScenario empties the world, reads
 * the scenario and calls Game_PrepareWorld, then the briefing runs and game mode 1 is set.
 * Game_PrepareWorld relies on the pools and the map being filled already. g_loadInProgress is
 * raised for the whole of the loading and preparing.
 */
#include "frame/game_scenario.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/game_level.h"
#include "frame/playing.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/advisor.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/messagebox.h"
#include "gui/minimap.h"
#include "gui/palette.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/map.h"
#include "world/object.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <cstring>

// Everything that points into a pool must be dropped along with the pool's records, so a new
// global of that kind needs its reset here too.
void Game_ResetWorld()
{
    Unit_PoolClear();
    Structure_PoolClear();
    Team_PoolClear();
    House_PoolClear();
    TileAnimation_Reset();
    Explosion_Reset();

    memset(g_mapTiles, 0, sizeof(g_mapTiles));
    memset(g_selectionBits, 0, sizeof(g_selectionBits));
    memset(g_minimapFrameBits, 0, sizeof(g_minimapFrameBits));
    memset(g_minimapDirtyBits, 0, sizeof(g_minimapDirtyBits));
    memset(g_redrawTileBits, 0, sizeof(g_redrawTileBits));
    memset(g_redrawAreaBits, 0, sizeof(g_redrawAreaBits));
    // The counts and the queue go with their bit maps.
    g_redrawTileCount = 0;
    g_minimapDirtyCount = 0;
    memset(g_terrainCopy, 0, sizeof(g_terrainCopy));
    memset(g_starportStock, 0, sizeof(g_starportStock));

    Sound_PlayFeedback(-2);
    g_playerHouse = nullptr;
    g_creditsOverStorage = 0;
    g_targetingAction = 0xFFFF;
    g_placingFactoryPos = 0;
    g_missileCountdown = 0;
    g_placementValid = 0;
    g_missileUnit = nullptr;
    g_targetingUnit = nullptr;
    g_placingStructure = nullptr;
    // 0xFFFF stands for no structure being placed, and Game_PrepareSelectionLayout tests for it; 0
    // would pass as a type number.
    g_placingStructureType = 0xFFFF;
    // The selected unit's record is cleared with its pool: kept, the next
    // selection would deselect it and switch modes while the world is prepared.
    g_selectedUnit = nullptr;
    // The running object's records are emptied with their pools.
    g_scriptObject = nullptr;
    g_scriptUnit = nullptr;
    g_scriptStructure = nullptr;
    g_scriptTeam = nullptr;

    Status_PostMessage(nullptr, -1);
    Viewport_ResetMapAreaTimes();
    Timer_WaitForTick();
}

void Game_StartWorldTimers()
{
    Team_StartLoopTimer();
    Unit_StartLoopTimers();
    Structure_StartLoopTimers();
    House_StartTickTimers();
    Playing_StartStatusTimer();
    Game_StartLevelCheck();
}

void Game_LoadScenario(uint8_t houseId, uint16_t scenarioId)
{
    Sound_PlayFeedback(-2);
    Game_ResetWorld();
    // This is a counter, not a flag, because Game_PrepareWorld raises and lowers it as well: from
    // 0 it goes 1, 2, 1, 0, so it does not drop to 0 before the load is finished.
    g_loadInProgress++;
    if (!Scenario_ReadIni(scenarioId, houseId)) {
        MessageBox_Show("%s", 0xFFFF, "No more scenarios!");
        Game_Shutdown();
        Sys_Exit(0);
    }
    Game_PrepareWorld();
    // Scenarios up to 4 start with their hints unseen; from 5 on, the hints already seen carry
    // over.
    if (scenarioId <= 4) {
        g_hintsSeenMessage = 0;
        g_hintsSeenOther = 0;
    }
    g_loadInProgress--;
}

// The pool record a map cell names (index + 1), if it is in use.
static bool Game_CellNamesUsed(const MapTile &cell, bool structure)
{
    // A cell value of 5 names record 4. The value 0 names none, and the pool size is tested before
    // the record is fetched.
    if (cell.index == 0) return false;
    uint16_t index = static_cast<uint16_t>(cell.index - 1);
    if (structure) return index < STRUCTURE_POOL_SIZE && Structure_PoolGet(index)->o.flags.used;
    return index < UNIT_POOL_SIZE && Unit_PoolGet(index)->o.flags.used;
}

static void Game_PrepareStructure(Structure *s)
{
    uint8_t type = s->o.type;
    if (type == STRUCTURE_CONCRETE || type == STRUCTURE_CONCRETE4 || type == STRUCTURE_WALL) return;
    Structure_UncoverAround(s);
    if (type == STRUCTURE_STARPORT) {
        // A saved game's link byte is outside input: a link beyond the pool counts as none.
        uint8_t link = s->o.linkedIndex;
        Unit *u = link < UNIT_POOL_SIZE ? Unit_PoolGet(link) : nullptr;
        // The link only counts if it names a unit that is in use and off the map; otherwise the
        // starport goes back to having no link and no countdown.
        if (u == nullptr || !u->o.flags.used || !u->o.flags.isNotOnMap) {
            s->o.linkedIndex = 0xFF;
            s->countdown = 0;
        } else {
            Structure_ChangeState(s, 2);
        }
    }
    Script_StartEntry(&s->o.script, type);
    if (s->o.houseId >= HOUSE_POOL_SIZE) return;
    House *h = House_PoolGet(s->o.houseId);
    // The first structure prepared for a house sets its base, with position 0,0 meaning not set
    // yet. A palace replaces it whatever the order.
    if (type == STRUCTURE_PALACE || (h->basePosition.x == 0 && h->basePosition.y == 0)) h->basePosition = s->o.position;
}

// The rectangle of the structure being placed, else of the one under the
// cursor. A saved game's type number is outside input: one beyond the table
// leaves the rectangle as the cursor set it.
static void Game_PrepareSelectionLayout()
{
    if (g_placingStructureType != 0xFFFF) {
        if (g_placingStructureType < STRUCTURE_MAX)
            Map_SetSelectionLayout(g_structureTypeInfo[g_placingStructureType].layout);
        return;
    }
    const Structure *s = Structure_AtPackedTile(g_mapCursorPosNext);
    if (s != nullptr && s->o.type < STRUCTURE_MAX) Map_SetSelectionLayout(g_structureTypeInfo[s->o.type].layout);
}

// The steps build on each other: the pools are relisted before they are walked, stale map flags
// are cleared before units are placed, and the house totals are taken after the structures have
// been prepared.
void Game_PrepareWorld()
{
    uint16_t selection = g_selectionType;
    // The selection type is held at 0 while the world is prepared and put back at the end.
    g_selectionType = 0;
    g_loadInProgress++;

    Structure_PoolRelist();
    Unit_PoolRelist();
    Team_PoolRelist();

    for (PackedTile tile = 0; tile < 4096; tile++) {
        MapTile &cell = g_mapTiles[tile];
        // A flag whose record is not in use would lead later lookups to an empty unit or
        // structure, so it is dropped.
        if (cell.hasUnit && !Game_CellNamesUsed(cell, false)) cell.hasUnit = 0;
        if (cell.hasStructure && !Game_CellNamesUsed(cell, true)) cell.hasStructure = 0;
        if (cell.isUnveiled) Map_RevealTile(tile, static_cast<uint8_t>(g_playerHouseId));
    }

    PoolFilter units = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&units); u != nullptr; u = Unit_PoolFindNext(&units)) {
        if (u->o.flags.isNotOnMap) continue;
        Unit_UncoverAround(u);
        Unit_UpdateMapPresence(PRESENCE_PLACE, u);
    }

    PoolFilter structures = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&structures); s != nullptr; s = Structure_PoolFindNext(&structures)) {
        if (!s->o.flags.isNotOnMap) Game_PrepareStructure(s);
    }

    for (uint8_t i = 0; i < HOUSE_POOL_SIZE; i++) {
        House *h = House_PoolGet(i);
        if (!h->flags.used) continue;
        h->ownedTypes = Structure_HouseOwnedTypes(i);
        House_RecountStorage(i);
        House_RecountPower(i);
    }

    const bool havePlayer = g_playerHouseId < HOUSE_POOL_SIZE;
    if (havePlayer) Draw_BuildHouseRemap(static_cast<uint8_t>(g_playerHouseId));
    Map_SelectAtTile(g_mapCursorPosNext);
    Game_PrepareSelectionLayout();
    if (havePlayer) Sound_LoadVoiceSet(static_cast<uint16_t>(g_playerHouseId));
    // Upkeep is pushed to at least 70 ticks ahead: at tick 1000, a due time of 1020 becomes 1070,
    // while 1500 stays.
    if (g_houseUpkeepTime < g_timerGame + 70) g_houseUpkeepTime = g_timerGame + 70;

    g_selectionType = selection;
    g_loadInProgress--;
    g_viewportRedrawAll = 1;
    // 0xFFFF never meets a quota, so the level check cannot count a credits figure left over from
    // the world before.
    g_creditsShown = 0xFFFF;
}

void Game_StartScenario()
{
    GUI_SetSelectionMode(0);
    // A plain cast would turn an out-of-range 300 into house 44; such values become 0xFF instead.
    uint8_t house = g_playerHouseId <= 0xFF ? static_cast<uint8_t>(g_playerHouseId) : 0xFF;
    Game_LoadScenario(house, g_scenarioId);
    // Either debug key is enough to skip the briefing.
    if (g_debugScenario == 0 && g_debugSkipDialogs == 0) Advisor_BriefingScreen();
    g_gameMode = 1;
    GUI_SetSelectionMode(g_debugScenario != 0 ? 5 : 4);
    Music_PlayById(static_cast<uint16_t>(8 + Random_LcgRange(0, 8)));
    Playing_DelayMusic();
}
