// Stand-in for the map changes (blasts, spice and blooms) until they are
// built: no tile is ever found holding spice, spice never changes, blasts
// and blooms change nothing.
#include "world/map.h"

PackedTile Map_FindNearestSpice(PackedTile tile, uint16_t radius)
{
    (void)tile;
    (void)radius;
    return 0;
}

// A blast hurts nothing.
void Map_ApplyBlast(uint16_t explosionType, WorldPos pos, uint16_t damage, uint16_t attacker)
{
    (void)explosionType;
    (void)pos;
    (void)damage;
    (void)attacker;
}

// A bloom does not burst.
void Map_BurstSpiceBloom(PackedTile tile, uint8_t houseId)
{
    (void)tile;
    (void)houseId;
}

// The spice of a tile does not change.
void Map_AdjustSpiceAt(PackedTile tile, int16_t step)
{
    (void)tile;
    (void)step;
}
