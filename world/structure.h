// Structures: the buildings of the houses. This module holds the structure
// record and its pool of 82, whose last three records are fixed for walls
// and the two slab sizes and never listed.
#pragma once

#include "world/object.h"

#include <cstdint>

constexpr uint16_t STRUCTURE_POOL_SIZE = 82;
constexpr uint16_t STRUCTURE_INDEX_WALL = 79;
constexpr uint16_t STRUCTURE_INDEX_CONCRETE4 = 80;
constexpr uint16_t STRUCTURE_INDEX_CONCRETE = 81;

struct Structure {
    Object o;
    uint16_t creatorHouseId;
    uint16_t frameOffset;
    uint16_t objectType;            // 0xFFFF none, 0xFFFE starport order marker
    uint8_t upgradeLevel;
    uint8_t upgradePoints;
    uint16_t countdown;
    uint16_t fraction;
    int16_t state;                  // -1 just placed, 0 idle, 1 busy, 2 ready
    uint16_t hitpointCap;
};

Structure *Structure_PoolGet(uint16_t index);
Structure *Structure_PoolFindNext(PoolFilter *filter);
Structure *Structure_PoolAllocate(uint16_t index, uint8_t type);
void Structure_PoolFree(Structure *structure);
void Structure_PoolClear();
void Structure_PoolRelist();

// StructureType whose name matches case-insensitively; -1 for none.
int8_t Structure_TypeFromName(const char *name);

// The structure on the tile by its map cell; none when the cell names none.
Structure *Structure_AtPackedTile(PackedTile tile);
void Structure_ChangeState(Structure *structure, int16_t state);
void Structure_RefreshAnimation(Structure *structure);
// True when the structure was destroyed.
bool Structure_TakeDamage(Structure *structure, uint16_t damage, uint16_t smoke);
uint32_t Structure_HouseOwnedTypes(uint8_t houseId);
void Structure_ClearReferences(Structure *structure);
void Structure_UncoverAround(Structure *structure);
