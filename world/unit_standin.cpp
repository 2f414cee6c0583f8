// Stand-in for the unit module until it is built. The map presence: the
// sighting only records the houses' bits (no counts, alerts, warnings or
// ambushes); the two per-tile actions do what the area walk needs of them.
// Creation and orders: a unit is a pool record with its type's hit points, a
// position and the order's fields set; nothing moves, turns over time, fires
// or thinks, and no carrier is ever dispatched.
#include "world/unit.h"

#include "world/house.h"
#include "world/map.h"
#include "world/tables.h"

#include <strings.h>

Unit *g_missileUnit;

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

static void Unit_MarkTile(Unit *unit)
{
    PackedTile tile = Tile_PackedFromPos(unit->o.position);
    if (unit->o.flags.isNotOnMap || (tile & 0xF000)) return;
    g_mapTiles[tile].hasUnit = 1;
    g_mapTiles[tile].index = static_cast<uint8_t>(unit->o.index + 1);
}

Unit *Unit_New(uint16_t index, uint8_t type, uint8_t houseId, WorldPos position, uint8_t orientation)
{
    Unit *u = Unit_PoolAllocate(index, type, houseId);
    if (u == nullptr) return nullptr;
    u->o.houseId = houseId;
    u->o.flags.isUnit = 1;
    u->o.hitpoints = g_unitTypeInfo[type].o.hitpoints;
    u->orientation[0].currentDirection = static_cast<int8_t>(orientation);
    u->orientation[1].currentDirection = static_cast<int8_t>(orientation);
    if (position == UNIT_OFF_MAP) {
        u->o.flags.isNotOnMap = 1;
    } else {
        u->o.position = position;
        Unit_MarkTile(u);
    }
    return u;
}

void Unit_Delete(Unit *unit)
{
    if (unit == nullptr) return;
    PackedTile tile = Tile_PackedFromPos(unit->o.position);
    if (!unit->o.flags.isNotOnMap && !(tile & 0xF000) && g_mapTiles[tile].hasUnit &&
        g_mapTiles[tile].index == unit->o.index + 1) {
        g_mapTiles[tile].hasUnit = 0;
    }
    Unit_PoolFree(unit);
}

bool Unit_PutOnMapAt(Unit *unit, WorldPos position)
{
    if (unit == nullptr) return false;
    PackedTile tile = Tile_PackedFromPos(position);
    if ((tile & 0xF000) || Object_AtTile(tile) != nullptr) return false;
    unit->o.flags.isNotOnMap = 0;
    unit->o.position = position;
    Unit_MarkTile(unit);
    return true;
}

Unit *Unit_AtPackedTile(PackedTile tile)
{
    if ((tile & 0xF000) || !g_mapTiles[tile].hasUnit) return nullptr;
    Object *o = Object_AtTile(tile);
    return o != nullptr ? Unit_PoolGet(o->index) : nullptr;
}

Unit *Unit_LaunchProjectile(WorldPos start, uint8_t type, uint8_t houseId, uint16_t damage, EncodedIndex target)
{
    Unit *u = Unit_New(0xFFFF, type, houseId, start, 0);
    if (u == nullptr) return nullptr;
    u->o.hitpoints = damage;
    u->moveTarget = target;
    return u;
}

void Unit_LaunchPendingMissile(PackedTile aim)
{
    if (g_missileUnit == nullptr) return;
    uint8_t type = g_missileUnit->o.type;
    uint8_t house = g_missileUnit->o.houseId;
    Unit_PoolFree(g_missileUnit);
    g_missileUnit = nullptr;
    WorldPos base = house < HOUSE_MAX ? House_PoolGet(house)->basePosition : WorldPos{};
    Unit_LaunchProjectile(base, type, house, 500, Index_Make(aim, INDEX_TILE));
}

Unit *Unit_DispatchIdleOfType(uint16_t type, uint8_t houseId, EncodedIndex destination, uint8_t create)
{
    (void)type;
    (void)houseId;
    (void)destination;
    (void)create;
    return nullptr;
}

void Unit_TurnTo(Unit *unit, int8_t orientation, bool instant, uint8_t part)
{
    if (unit == nullptr || part > 1) return;
    unit->orientation[part].targetDirection = orientation;
    if (instant) unit->orientation[part].currentDirection = orientation;
}

void Unit_ChangeAction(Unit *unit, uint8_t action)
{
    if (unit != nullptr) unit->action = action;
}

void Unit_SetMoveTarget(Unit *unit, EncodedIndex target)
{
    if (unit != nullptr) unit->moveTarget = target;
}
