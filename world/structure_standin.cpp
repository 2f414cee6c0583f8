// Stand-in for the structure logic until it is built: the name and tile
// lookups, and the least the unit logic needs of states and damage.
#include "world/structure.h"

#include "world/house.h"
#include "world/map.h"
#include "world/tables.h"

#include <strings.h>

int8_t Structure_TypeFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < STRUCTURE_MAX; i++) {
        const char *typeName = g_structureTypeInfo[i].o.name;
        if (typeName != nullptr && strcasecmp(typeName, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}

// Only the map cell is read: a structure under a unit is not found, as in
// the game, because the cell then names the unit.
Structure *Structure_AtPackedTile(PackedTile tile)
{
    if (tile & 0xF000) return nullptr;
    const MapTile &cell = g_mapTiles[tile];
    if (!cell.hasStructure || cell.index == 0 || cell.index > STRUCTURE_POOL_SIZE) return nullptr;
    return Structure_PoolGet(static_cast<uint16_t>(cell.index - 1));
}

// The state is stored; the tiles and the animation are not refreshed.
void Structure_ChangeState(Structure *structure, int16_t state)
{
    if (structure != nullptr) structure->state = state;
}

void Structure_RefreshAnimation(Structure *structure) { (void)structure; }

// Hit points fall, but a structure at 0 is not destroyed.
bool Structure_TakeDamage(Structure *structure, uint16_t damage, uint16_t smoke)
{
    (void)smoke;
    if (structure == nullptr || damage == 0) return false;
    structure->o.hitpoints = structure->o.hitpoints > damage ? static_cast<uint16_t>(structure->o.hitpoints - damage) : 0;
    return false;
}

// The mask as it stands: nothing is recounted.
uint32_t Structure_HouseOwnedTypes(uint8_t houseId)
{
    return houseId < HOUSE_POOL_SIZE ? House_PoolGet(houseId)->ownedTypes : 0;
}

void Structure_ClearReferences(Structure *structure) { (void)structure; }
void Structure_UncoverAround(Structure *structure) { (void)structure; }
