// Stand-in for the map changes (blasts, spice and blooms) until they are
// built: no tile is ever found holding spice and no blast happens.
#include "world/map.h"

PackedTile Map_FindNearestSpice(PackedTile tile, uint16_t radius)
{
    (void)tile;
    (void)radius;
    return 0;
}

// No blast damages anything or shows.
void Map_ApplyBlast(uint16_t type, WorldPos position, uint16_t damage, uint16_t attacker)
{
    (void)type;
    (void)position;
    (void)damage;
    (void)attacker;
}
