/*
 * Resets the globals that structure code reads, then places structures through the game's own
 * creation routine. The reset must precede painting and placing, because it empties the pools and
 * overwrites every map cell.
 */
#include "tools/world_fixtures.h"

#include "frame/game.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/factory.h"
#include "gui/gui.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/script.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

void WorldFixture_Reset()
{
    Unit_PoolClear();
    Structure_PoolClear();
    House_PoolClear();
    Team_PoolClear();
    MapFixture_InstallStructureTileGroups();
    for (int t = 0; t < 4096; t++) {
        g_mapTiles[t] = MapTile{};
        g_mapTiles[t].groundTileId = kFixtureRock;
        g_mapTiles[t].isUnveiled = 1;
        // The second terrain array gets the same rock; later painting changes only the map cell.
        g_terrainCopy[t] = kFixtureRock;
    }
    g_scenario = Scenario{};
    g_playerHouseId = 0;
    g_campaignId = 0;
    g_enhancedRules = 1;
    g_debugScenario = 0;
    g_loadInProgress = 0;
    g_gameOptions.gameSpeed = 2;
    g_selectionType = 4;
    g_missileUnit = nullptr;
    g_missileCountdown = 0;
    g_factoryStandinResult = 0;
    for (int16_t &stock : g_starportStock) stock = 0;
    Random_SeedShift(0x123456);
    Random_SeedLcg(77);
    for (uint8_t h = 0; h < 6; h++) {
        House *house = House_PoolAllocate(h);
        house->unitCountMax = 100;
        house->flags.human = h == 0;
    }
}

void WorldFixture_Paint(PackedTile tile, uint16_t ground, uint8_t houseId)
{
    // The ground keeps 9 bits and the owner 3: ground 0x205 becomes 5, house 9 becomes 1.
    g_mapTiles[tile].groundTileId = ground & 0x1FF;
    g_mapTiles[tile].houseId = houseId & 7;
}

Structure *WorldFixture_Place(uint8_t type, uint8_t houseId, int x, int y)
{
    uint16_t layout = g_structureTypeInfo[type].layout;
    for (uint8_t i = 0; i < g_footprintTileCount[layout]; i++) {
        // Slabs go under the whole footprint before the structure is made, and are owned by house
        // 0 whatever house builds.
        WorldFixture_Paint(static_cast<PackedTile>(WorldFixture_Tile(x, y) + g_footprintTiles[layout][i]), kFixtureSlab);
    }
    // Raised only around the creation call and lowered even when it fails; in that case both
    // script pointers become null.
    g_loadInProgress = 1;
    Structure *s = Structure_New(0xFFFF, type, houseId, WorldFixture_Tile(x, y));
    g_loadInProgress = 0;
    g_scriptStructure = s;
    g_scriptObject = s != nullptr ? &s->o : nullptr;
    return s;
}
