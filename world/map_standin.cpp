// Stand-in for the map: the playable rectangle of map scale 0 (columns and
// rows 1..62) and an unveiling that only sets the cell's flag. No fog
// overlays, minimap marks or sightings.
#include "world/map.h"

#include "frame/game.h"

MapTile g_mapTiles[4096];

bool Map_IsPlayableTile(PackedTile tile)
{
    if (tile & 0xC000) return false;
    int x = tile & 0x3F, y = tile >> 6;
    return x >= 1 && x < 63 && y >= 1 && y < 63;
}

bool Map_RevealTile(PackedTile tile, uint8_t houseId)
{
    if (houseId != g_playerHouseId || (tile & 0xF000)) return false;
    if (g_mapTiles[tile].isUnveiled) return false;
    g_mapTiles[tile].isUnveiled = 1;
    return true;
}
