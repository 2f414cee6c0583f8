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

// A team of the house on its first free record, its script started at the
// entry of its action; none when all 16 are taken.
Team *Team_New(uint8_t houseId, uint8_t action, uint8_t movementType, uint16_t minMembers, uint16_t maxMembers);
// 0..4 matched case-insensitively, -1 for no text or no match.
int8_t Team_ActionFromName(const char *name);
// One script step per team every 5 to 12 game ticks.
void Team_UpdateAll();
// The next team pass due as the game clock starts: at once.
void Team_StartLoopTimer();
