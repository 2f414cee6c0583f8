// Houses: the six sides. This module holds the house record and its pool.
#pragma once

#include "world/object.h"

#include <cstdint>

constexpr uint16_t HOUSE_POOL_SIZE = 6;

struct HouseFlags {
    uint32_t used : 1;
    uint32_t human : 1;
    uint32_t isAttacked : 1;
    uint32_t enemySighted : 1;      // computer houses act only once this is set
    uint32_t radarOn : 1;
};

struct RebuildSlot {
    uint16_t type;                  // StructureType; the slot is free while 0
    uint16_t packedTile;
};

struct House {
    uint8_t index;
    uint16_t harvesterPending;
    HouseFlags flags;
    uint16_t unitCount;
    uint16_t unitCountMax;
    uint16_t seenEnemyUnits;
    uint16_t seenAlliedUnits;
    uint32_t ownedTypes;            // StructureType bits on the map
    uint16_t credits;
    uint16_t storage;
    uint16_t powerOutput;
    uint16_t powerUsage;
    uint16_t windtrapCount;
    uint16_t creditsQuota;
    WorldPos basePosition;
    uint16_t enemyWarningCountdown;
    uint16_t wormWarningCountdown;
    uint16_t attackWarningCountdown;
    uint16_t starportCountdown;
    uint16_t starportOrderHead;     // first ordered unit, chained by linkedIndex; 0xFFFF none
    RebuildSlot rebuildSlots[5];
};

// The player's house (set by the scenario loader) and the credits shown
// to the player beyond the house's storage.
extern House *g_playerHouse;
extern uint16_t g_creditsOverStorage;

House *House_PoolGet(uint8_t index);
House *House_PoolFindNext(PoolFilter *filter);
House *House_PoolAllocate(uint8_t index);
void House_PoolClear();

// True for two houses on the same side: computer houses stand together
// against the player; house 3 is a friend of house 1 only.
bool House_AreFriends(uint8_t a, uint8_t b);
void House_RecountPower(uint8_t houseId);
void House_RecountStorage(uint8_t houseId);
// 1 when the radar was just switched on.
uint8_t House_SwitchRadar(uint8_t houseId);
int8_t House_IndexFromName(const char *name);
// The emblem animation of houses 0..2 on the house-choice screen, else none.
const char *House_EmblemAnimName(uint8_t index);
// The letter that stands for a house in the data files' names ("SCEN%c%03hu.INI",
// "REGION%c.INI", "ORAVIN%c.CPS" and the like): the house's voice letter, so
// one data set serves whatever a house is called on screen. '?' for no house.
char House_FileLetter(uint8_t houseId);
// Keeps a house's credits within its storage and warns the player about it.
void House_CheckCredits(House *h);
void House_Tick();
// The tick's due times, the upkeep's too, as the game clock starts: 0.
void House_StartTickTimers();

// The next upkeep charge, as a game clock value.
extern uint32_t g_houseUpkeepTime;
// Starting credits the player may keep above the storage until the storage
// overtakes them.
extern uint16_t g_creditsOverStorage;
// Spoken countdown of the player's palace missile waiting for its target.
extern uint16_t g_missileCountdown;
