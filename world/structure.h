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

struct Unit;
struct Widget;

// Creation and placement.
Structure *Structure_New(uint16_t index, uint8_t type, uint8_t houseId, PackedTile tile);
bool Structure_PutOnMap(Structure *s, PackedTile tile);
// 0 not allowed, 1 allowed wholly on slabs, -n allowed with n tiles off slabs.
int16_t Structure_CheckPlacement(PackedTile tile, uint8_t type);
bool Structure_UpdateWallTile(PackedTile tile, bool recurse);
void Structure_RefreshAnimation(Structure *s);
void Structure_ChangeState(Structure *s, int16_t state);
void Structure_UncoverAround(Structure *s);
// A free tile on the ring around the structure, 0 for none.
PackedTile Structure_FindFreeTileAround(Structure *s, bool nearSpice);

// StructureType whose name matches case-insensitively; -1 for none.
int8_t Structure_TypeFromName(const char *name);
// The structure on the tile by its map cell; none when the cell names none.
Structure *Structure_AtPackedTile(PackedTile tile);
Unit *Structure_LinkedUnit(Structure *s);
uint32_t Structure_HouseOwnedTypes(uint8_t houseId);

// The structure loop and the power cap.
void Structure_UpdateAll();
// The loop's due times as the game clock starts: 0.
void Structure_StartLoopTimers();
void Structure_ApplyPowerBalance(uint8_t houseId);

// Damage, destruction and removal.
// True when the structure was destroyed.
bool Structure_TakeDamage(Structure *s, uint16_t damage, uint16_t smoke);
bool Structure_TakeDamageUnchecked(Structure *s, uint16_t damage, uint16_t smoke);
void Structure_BeginDestruction(Structure *s);
void Structure_RemoveFromMap(Structure *s);
void Structure_ClearReferences(Structure *s);
void Structure_AlertOwnerAttacked(uint8_t houseId);
void Structure_FirePalaceWeapon(Structure *s);
void Structure_FirePalaceWeaponUnchecked(Structure *s);

// Factory offers, production orders, upgrades and repairs.
constexpr uint16_t PRODUCTION_UPGRADE = 0xFFFD;
constexpr uint16_t PRODUCTION_CHOOSE = 0xFFFE;
constexpr uint16_t PRODUCTION_WINDOW = 0xFFFF;

extern int16_t g_starportStock[27];
extern uint16_t g_starportOrderStructure;
extern uint8_t g_factoryConstructionYard;

uint32_t Structure_GetBuildableTypes(Structure *s);
bool Structure_CanUpgrade(Structure *s);
bool Structure_StartProduction(Structure *s, uint16_t typeOrCode);
void Structure_CancelProduction(Structure *s);
// on: 0 off, 1 on, -1 toggle. True when the switch changed.
bool Structure_SetUpgrading(Structure *s, int8_t on, Widget *widget);
bool Structure_SetRepairing(Structure *s, int8_t on, Widget *widget);
int16_t Structure_ChooseNextBuild(Structure *s);
