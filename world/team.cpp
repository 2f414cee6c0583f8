#include "world/team.h"

#include <cassert>

static Team s_teams[TEAM_POOL_SIZE];
static Team *s_teamList[TEAM_POOL_SIZE];
static uint16_t s_teamCount;

Team *Team_PoolGet(uint16_t index)
{
    assert(index < TEAM_POOL_SIZE);
    return &s_teams[index];
}

Team *Team_PoolFindNext(PoolFilter *filter)
{
    if (filter->position != 0xFFFF && filter->position >= s_teamCount) return nullptr;
    for (filter->position++; filter->position < s_teamCount; filter->position++) {
        Team *t = s_teamList[filter->position];
        if (filter->houseId == 0xFF || filter->houseId == t->houseId) return t;
    }
    return nullptr;
}

Team *Team_PoolAllocate(uint16_t index)
{
    Team *t = nullptr;
    if (index == 0xFFFF) {
        for (Team &candidate : s_teams) {
            if (!candidate.flags.used) {
                t = &candidate;
                break;
            }
        }
    } else if (index < TEAM_POOL_SIZE && !s_teams[index].flags.used) {
        t = &s_teams[index];
    }
    if (t == nullptr) return nullptr;

    uint16_t own = static_cast<uint16_t>(t - s_teams);
    *t = Team{};
    t->index = own;
    t->flags.used = 1;
    s_teamList[s_teamCount++] = t;
    return t;
}

void Team_PoolClear()
{
    for (Team &t : s_teams) t = Team{};
    for (Team *&entry : s_teamList) entry = nullptr;
    s_teamCount = 0;
}

void Team_PoolRelist()
{
    s_teamCount = 0;
    for (Team &t : s_teams) {
        if (t.flags.used) s_teamList[s_teamCount++] = &t;
    }
}
