// Stand-in for the map changes (blasts, spice and blooms) until they are
// built: no tile is ever found holding spice.
#include "world/map.h"

PackedTile Map_FindNearestSpice(PackedTile tile, uint16_t radius)
{
    (void)tile;
    (void)radius;
    return 0;
}
