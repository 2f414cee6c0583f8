// Teams: groups of one computer house's units led by the team script. This
// module holds the team record and its pool of 16.
#pragma once

#include "world/index.h"
#include "world/object.h"

#include <cstdint>

constexpr uint16_t TEAM_POOL_SIZE = 16;

struct TeamFlags {
    uint32_t used : 1;
};

struct Team {
    uint16_t index;
    TeamFlags flags;
    uint16_t memberCount;
    uint16_t minMembers;
    uint16_t maxMembers;
    uint16_t movementType;
    uint16_t action;                // TeamAction
    uint16_t initialAction;
    uint8_t houseId;
    WorldPos position;
    uint16_t flankTile;
    EncodedIndex target;
    ScriptState script;
};

Team *Team_PoolGet(uint16_t index);
Team *Team_PoolFindNext(PoolFilter *filter);
Team *Team_PoolAllocate(uint16_t index);
void Team_PoolClear();
void Team_PoolRelist();

// A team of the house in the first free slot; none when the pool is full.
Team *Team_New(uint8_t houseId, uint8_t action, uint8_t movementType, uint16_t minMembers, uint16_t maxMembers);
