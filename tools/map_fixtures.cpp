/*
 * Builds a small tile group map and puts single units and structures on map cells. Both installers
 * run InstallGroups, which gathers the groups as lists, flattens them into one block of words and
 * hands that to the tile set module. The Put functions allocate from the pools, then link object
 * and cell to each other.
 */
#include "tools/map_fixtures.h"

#include "gui/tiles.h"
#include "world/map.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/unit.h"

#include <cstdlib>
#include <vector>

static std::vector<uint16_t> Run(uint16_t first, uint16_t count)
{
    std::vector<uint16_t> run;
    for (uint16_t e = 0; e < count; e++) run.push_back(static_cast<uint16_t>(first + e));
    return run;
}

static void InstallGroups(bool structureGroups)
{
    std::vector<std::vector<uint16_t>> groups(structureGroups ? 29 : 11);
    // Sets groups 0 to 5, but 1, 2, 3 and 5 are overwritten just below, so only 10 and 14 remain
    // of these values.
    for (int g = 0; g < 6; g++) groups[g] = {static_cast<uint16_t>(10 + g)};
    // Craters (groups 1 and 2), explosion marks (3) and tracks (5) are overlays.
    groups[1] = Run(kFixtureCrater1Base, 11);
    groups[2] = Run(kFixtureCrater2Base, 11);
    groups[3] = Run(kFixtureMarkBase, 6);
    groups[5] = Run(kFixtureTrackBase, 8);
    groups[6] = {kFixtureWallBase};
    groups[7] = Run(kFixtureFogBase, 17);
    groups[8] = {248, 249, kFixtureSlab};
    groups[9] = Run(kFixtureTerrainBase, 81);
    groups[10] = {kFixtureBloom, kFixtureBloom + 1};
    for (size_t g = 11; g < groups.size(); g++) groups[g] = Run(kFixtureStructureBase, 20);

    // The block opens with one word per group, the index where that group's entries start. With 11
    // groups the entries begin at word 11; group 0 has one entry, so group 1 starts at 12 and
    // group 2 at 23.
    std::vector<uint16_t> words(groups.size());
    for (size_t g = 0; g < groups.size(); g++) {
        words[g] = static_cast<uint16_t>(words.size());
        words.insert(words.end(), groups[g].begin(), groups[g].end());
    }
    uint16_t *map = static_cast<uint16_t *>(malloc(words.size() * sizeof(uint16_t)));
    for (size_t i = 0; i < words.size(); i++) map[i] = words[i];
    Sprites_SetTileGroupMap(map, static_cast<uint16_t>(words.size()));
}

void MapFixture_InstallTileGroups()
{
    InstallGroups(false);
}

void MapFixture_InstallStructureTileGroups()
{
    InstallGroups(true);
}

Unit *MapFixture_PutUnit(PackedTile tile, uint8_t type, uint8_t houseId)
{
    // Raised just for the allocation and lowered before the null check, so a failed allocation
    // leaves the counter as it was.
    g_loadInProgress++;
    Unit *u = Unit_PoolAllocate(0xFFFF, type, houseId);
    g_loadInProgress--;
    if (u == nullptr) return nullptr;
    u->o.position = Tile_PackedToCentre(tile);
    g_mapTiles[tile].hasUnit = 1;
    g_mapTiles[tile].index = static_cast<uint8_t>(u->o.index + 1);
    return u;
}

Structure *MapFixture_PutStructure(PackedTile tile, uint8_t type, uint8_t houseId)
{
    Structure *s = Structure_PoolAllocate(0xFFFF, type);
    if (s == nullptr) return nullptr;
    s->o.houseId = houseId;
    s->o.position = Tile_PackedToCentre(tile);
    g_mapTiles[tile].hasStructure = 1;
    g_mapTiles[tile].index = static_cast<uint8_t>(s->o.index + 1);
    return s;
}
