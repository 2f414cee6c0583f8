// The 64 by 64 map of cells. Stand-in: only the cell record and the two
// queries the coordinate code needs until the map module lands.
#pragma once

#include "world/tile.h"

#include <cstdint>

struct MapTile {
    uint32_t groundTileId : 9;
    uint32_t overlayTileId : 7;
    uint32_t houseId : 3;
    uint32_t isUnveiled : 1;
    uint32_t hasUnit : 1;
    uint32_t hasStructure : 1;
    uint32_t hasAnimation : 1;
    uint32_t hasExplosion : 1;
    uint32_t index : 8;      // pool index + 1 of the unit or structure here
};

extern MapTile g_mapTiles[4096];

bool Map_IsPlayableTile(PackedTile tile);
bool Map_RevealTile(PackedTile tile, uint8_t houseId);
