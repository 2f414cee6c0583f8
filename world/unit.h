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

struct Structure;
struct Team;

// The position of a unit made off the map.
constexpr WorldPos UNIT_OFF_MAP = {0xFFFF, 0xFFFF};

// The player's selection, and the unit waiting for a target click with the
// action it will get.
extern Unit *g_selectedUnit;
extern Unit *g_targetingUnit;
extern uint16_t g_targetingAction;

// Creation and removal (unit.cpp).
Unit *Unit_New(uint16_t index, uint8_t type, uint8_t houseId, WorldPos pos, uint8_t orientation);
bool Unit_PutOnMapAt(Unit *unit, WorldPos pos);
void Unit_TakeOffMap(Unit *unit);
void Unit_Delete(Unit *unit);
void Unit_ClearReferences(Unit *unit);
Unit *Unit_DeliverToHouse(uint8_t houseId, uint8_t type, EncodedIndex destination);
bool Unit_ChooseHome(Unit *unit);
int Unit_JoinTeam(Unit *unit, Team *team);
int Unit_LeaveTeam(Unit *unit);
Team *Unit_TeamOf(const Unit *unit);
uint8_t Unit_CurrentHouse(const Unit *unit);
Unit *Unit_AtPackedTile(PackedTile tile);
bool Unit_AnyOfType(uint8_t houseId, uint8_t type);
// Indices whose name matches case-insensitively; -1 for none.
int8_t Unit_TypeFromName(const char *name);
int8_t Unit_ActionFromName(const char *name);
int8_t Unit_MovementFromName(const char *name);

// Movement and turning (unit_move.cpp).
void Unit_SetSpeedPercent(Unit *unit, uint16_t percent);
// One movement pass of the unit loop.
void Unit_MovementPass(Unit *unit);
bool Unit_StartTileMove(Unit *unit);
bool Unit_MoveForward(Unit *unit, uint16_t distance);
// 0..255 passable, 256 impassable, -1 an enterable structure the unit is not
// expected at, -2 one it is expected at.
int16_t Unit_TileMoveCost(Unit *unit, PackedTile tile, uint8_t direction);
bool Unit_IsPositionBlocked(Unit *unit);
uint8_t Unit_CanEnterStructure(Unit *unit, Structure *structure);
void Unit_MoveIntoStructure(Unit *unit, Structure *structure);
void Unit_TurnTo(Unit *unit, uint8_t orientation, bool instant, uint8_t part);
void Unit_RotateStep(Unit *unit, uint8_t part);

// Orders, selection and status (unit_order.cpp).
void Unit_ChangeAction(Unit *unit, uint8_t action);
void Unit_SetMoveTarget(Unit *unit, EncodedIndex target);
Unit *Unit_DispatchIdleOfType(uint16_t type, uint8_t houseId, EncodedIndex destination, uint8_t create);
void Unit_ReleaseFromPlayer(Unit *unit);
void Unit_SetSelected(Unit *unit);
void Unit_ShowStatus(Unit *unit);
PackedTile Unit_SnapTileToUnit(PackedTile tile);

// The unit game loop (unit_loop.cpp). Its due times start at 0 with the
// program and live as long as the game clock does.
void Unit_UpdateAll();
void Unit_StartLoopTimers();

// Map presence and sightings (unit_map.cpp).
enum UnitPresenceMode : uint8_t { PRESENCE_REMOVE, PRESENCE_PLACE, PRESENCE_REDRAW };
void Unit_UpdateMapPresence(uint8_t mode, Unit *unit);
void Unit_ClearTileOccupancy(Unit *unit, PackedTile tile);
void Unit_RevealTile(Unit *unit, PackedTile tile);
void Unit_UncoverAround(Unit *unit);
void Unit_MarkSeenByHouse(Unit *unit, uint8_t houseId);
void Unit_ForgetSeen(Unit *unit);
void Unit_SortForDrawing();

// Fighting (targets, projectiles, damage, deviation) (unit_combat.cpp).
// Scores 0..32000; 0 is never a target.
uint16_t Unit_ScoreUnitTarget(Unit *unit, Unit *target);
uint16_t Unit_ScoreStructureTarget(Unit *unit, Structure *target);
// Modes: 0 anywhere, 1 within the unit's range, 2 within twice the range of
// its home, 4 structures before units. 0 for none.
EncodedIndex Unit_FindBestTarget(Unit *unit, uint16_t mode);
void Unit_SetAttackTarget(Unit *unit, EncodedIndex target);
Unit *Unit_FindWormPrey(Unit *worm);
// True when the unit died.
bool Unit_TakeDamage(Unit *unit, uint16_t damage, uint16_t blast);
// Chance 0 is the house's rate; true when the unit changed sides.
bool Unit_TryDeviate(Unit *unit, uint16_t chance, uint8_t houseId);
// True when the deviation ended; amount 0 is the house's rate.
bool Unit_ReduceDeviation(Unit *unit, uint16_t amount);
// The parts of a move that belong to projectiles: after the move of a Bullet
// or Sonic Blast, and on the arrival of any projectile, -1 to go on with the
// move, else the move's result (the projectile is then gone).
int Unit_ProjectileMoved(Unit *unit, WorldPos next);
int Unit_ProjectileArrived(Unit *unit, WorldPos old, WorldPos next);
// The turn of a winged projectile toward its aim, in each movement pass.
void Unit_SteerProjectile(Unit *unit);
// The palace missile waiting for its target, and its launch at a tile.
extern Unit *g_missileUnit;
void Unit_LaunchPendingMissile(PackedTile aim);
Unit *Unit_LaunchProjectile(WorldPos start, uint8_t type, uint8_t houseId, uint16_t damage, EncodedIndex target);
