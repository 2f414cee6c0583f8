// Stand-in for the map changes (blasts, spice and blooms) until they are
// built: no tile is ever found holding spice, spice never changes, blasts
// and blooms change nothing, no unit deviates and no spice is spilled.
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

// No explosion and no unit is offered to the house.
void Map_DeviationBlast(uint16_t explosionType, WorldPos pos, uint16_t radius, uint8_t houseId)
{
    (void)explosionType;
    (void)pos;
    (void)radius;
    (void)houseId;
}

// No spice is spilled.
void Map_SpillSpice(PackedTile tile, uint16_t radius)
{
    (void)tile;
    (void)radius;
}

// The spice of a tile does not change.
void Map_AdjustSpiceAt(PackedTile tile, int16_t step)
{
    (void)tile;
    (void)step;
}
