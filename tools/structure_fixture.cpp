/*
 * Prepares a plain world for structure tests and puts structures straight into it. Reset comes
 * first, as it rebuilds the world that Paint and Place then change. Place also makes its structure
 * the current script object, so script commands called next act on the one placed last.
 */
#include "tools/structure_fixture.h"

#include "frame/timer.h"
#include "gui/factory.h"
#include "world/house.h"
#include "world/map.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

uint8_t g_fixtureFactoryAnswer;

// The window's answer without its screens; the items stay as the test put them.
static uint8_t FixtureFactoryWindow(uint8_t, uint8_t, uint16_t)
{
    return g_fixtureFactoryAnswer;
}

void StructureFixture_Reset()
{
    WorldFixture_Reset(0);
    MapFixture_InstallStructureTileGroups();
    for (int t = 0; t < 4096; t++) {
        g_mapTiles[t].groundTileId = kFixtureRock;
        g_terrainCopy[t] = kFixtureRock;
    }
    for (uint8_t h = 0; h < HOUSE_POOL_SIZE; h++) House_PoolGet(h)->unitCountMax = 100;
    g_fixtureFactoryAnswer = 0;
    g_factoryWindowOverride = FixtureFactoryWindow;
}

void StructureFixture_Paint(PackedTile tile, uint16_t ground, uint8_t houseId)
{
    // Ground ids are cut to 9 bits and owners to 3, so house 9 would become 1.
    g_mapTiles[tile].groundTileId = ground & 0x1FF;
    g_mapTiles[tile].houseId = houseId & 7;
}

Structure *StructureFixture_Place(uint8_t type, uint8_t houseId, int x, int y)
{
    uint16_t layout = g_structureTypeInfo[type].layout;
    for (uint8_t i = 0; i < g_footprintTileCount[layout]; i++) {
        StructureFixture_Paint(static_cast<PackedTile>(WorldFixture_Tile(x, y) + g_footprintTiles[layout][i]), kFixtureSlab);
    }
    g_loadInProgress = 1;
    Structure *s = Structure_New(0xFFFF, type, houseId, WorldFixture_Tile(x, y));
    // Cleared at once, so that only the creation runs as part of a load.
    g_loadInProgress = 0;
    g_scriptStructure = s;
    // A failed creation clears both script pointers.
    g_scriptObject = s != nullptr ? &s->o : nullptr;
    return s;
}
