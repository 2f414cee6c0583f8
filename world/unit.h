// Units: every moving thing, projectiles included. This module holds the unit
// record and its fixed pool of 102, in which each type allocates only inside
// its slot range.
#pragma once

#include "world/index.h"
#include "world/object.h"

#include <cstdint>

constexpr uint16_t UNIT_POOL_SIZE = 102;

// One turning part of a unit (body or turret).
struct Orientation {
    int8_t turnSpeed;               // added per turning pass; 0 not turning
    int8_t targetDirection;
    int8_t currentDirection;
};

struct Unit {
    Object o;
    WorldPos stepGoal;              // 0 while no one-tile step is under way
    EncodedIndex home;
    uint8_t action;
    uint8_t nextAction;             // 0xFF none
    uint16_t fireDelay;
    uint16_t stepDistance;
    EncodedIndex attackTarget;
    EncodedIndex moveTarget;
    uint8_t load;
    uint8_t deviation;              // passes left; 0 not deviated
    uint8_t deviatedHouse;
    WorldPos prevPosition;
    WorldPos prevPosition2;
    Orientation orientation[2];     // body, turret
    uint8_t stepPerTick;
    uint8_t stepAccumulator;
    uint8_t speed;
    uint8_t speedPercent;
    uint8_t drawOffset;
    int8_t animFrame;
    uint8_t blinkCounter;
    uint8_t teamIndex;              // team index + 1; 0 none
    uint16_t animTimer;
    uint8_t route[14];              // 8-way directions, 0xFF ends the list
};

// The live list in allocation order, kept under removals. Walks use the
// find-next iterator: a unit freed during a walk shifts the list, and the
// walk then skips the next unit, as the game always has.
extern Unit *g_unitList[UNIT_POOL_SIZE];
extern uint16_t g_unitCount;

Unit *Unit_PoolGet(uint16_t index);
Unit *Unit_PoolFindNext(PoolFilter *filter);
Unit *Unit_PoolAllocate(uint16_t index, uint8_t type, uint8_t houseId);
void Unit_PoolFree(Unit *unit);
void Unit_PoolClear();
void Unit_PoolRelist();

uint8_t Unit_CurrentHouse(const Unit *unit);

// UnitType whose name matches case-insensitively; -1 for none.
int8_t Unit_TypeFromName(const char *name);

// The unit's marks on the map and the houses' sightings of it.
void Unit_MarkSeenByHouse(Unit *unit, uint8_t houseId);
void Unit_ClearTileOccupancy(Unit *unit, PackedTile tile);
void Unit_RevealTile(Unit *unit, PackedTile tile);

// Creation, removal and the orders the structures give. WorldPos
// {0xFFFF, 0xFFFF} creates a unit off the map.
constexpr WorldPos UNIT_OFF_MAP = {0xFFFF, 0xFFFF};

// The palace missile waiting for its target.
extern Unit *g_missileUnit;

Unit *Unit_New(uint16_t index, uint8_t type, uint8_t houseId, WorldPos position, uint8_t orientation);
void Unit_Delete(Unit *unit);
bool Unit_PutOnMapAt(Unit *unit, WorldPos position);
Unit *Unit_AtPackedTile(PackedTile tile);
Unit *Unit_LaunchProjectile(WorldPos start, uint8_t type, uint8_t houseId, uint16_t damage, EncodedIndex target);
void Unit_LaunchPendingMissile(PackedTile aim);
Unit *Unit_DispatchIdleOfType(uint16_t type, uint8_t houseId, EncodedIndex destination, uint8_t create);
void Unit_TurnTo(Unit *unit, int8_t orientation, bool instant, uint8_t part);
void Unit_ChangeAction(Unit *unit, uint8_t action);
void Unit_SetMoveTarget(Unit *unit, EncodedIndex target);
