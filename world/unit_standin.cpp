// Stand-in for the unit's map presence until it is built: the sighting only
// records the houses' bits (no counts, alerts, warnings or ambushes); the two
// per-tile actions do what the area walk needs of them.
#include "world/unit.h"

#include "world/map.h"
#include "world/tables.h"

#include <strings.h>

void Unit_MarkSeenByHouse(Unit *unit, uint8_t houseId)
{
    if (unit == nullptr || houseId >= HOUSE_MAX) return;
    unit->o.seenByHouses = static_cast<uint8_t>(unit->o.seenByHouses | (1 << houseId));
}

void Unit_ClearTileOccupancy(Unit *unit, PackedTile tile)
{
    if (unit == nullptr || (tile & 0xF000)) return;
    MapTile &cell = g_mapTiles[tile];
    bool stepping = Tile_PackedFromPos(unit->stepGoal) == tile && !unit->o.flags.bulletBig;
    if (cell.hasUnit && cell.index == unit->o.index + 1 && !stepping) cell.hasUnit = 0;
    Map_QueueMinimapTile(tile);
    Map_InvalidateTile(tile, 0, false);
}

void Unit_RevealTile(Unit *unit, PackedTile tile)
{
    Map_RevealTile(tile, Unit_CurrentHouse(unit));
    Map_QueueMinimapTile(tile);
    Map_InvalidateTile(tile, 1, false);
}

int8_t Unit_TypeFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < UNIT_MAX; i++) {
        const char *typeName = g_unitTypeInfo[i].o.name;
        if (typeName != nullptr && strcasecmp(typeName, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}
