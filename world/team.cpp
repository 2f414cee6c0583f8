/*
 * Keeps a fixed array of team records plus a packed list of pointers to those in use, and steps
 * the teams' scripts in timed passes. Allocation marks a record and appends it to the list, while
 * searches and the script pass walk only the list. A record whose used flag was set in some other
 * way therefore stays unseen until Team_PoolRelist rebuilds the list from the flags.
 * Team_UpdateAll waits for its due tick, which Team_StartLoopTimer resets.
 */
#include "world/team.h"

#include "frame/game.h"
#include "frame/timer.h"
#include "world/house.h"
#include "world/random.h"
#include "world/script.h"
#include "world/tables.h"

#include <cassert>
#include <strings.h>

static Team s_teams[TEAM_POOL_SIZE];
static Team *s_teamList[TEAM_POOL_SIZE];
static uint16_t s_teamCount;
static uint32_t s_teamNextTick;

Team *Team_PoolGet(uint16_t index)
{
    assert(index < TEAM_POOL_SIZE);
    return &s_teams[index];
}

Team *Team_PoolFindNext(PoolFilter *filter)
{
    // 0xFFFF marks a search not yet begun: the increment wraps it to 0. After the last match the
    // position rests at s_teamCount, so further calls also return none.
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

    // Taken from the record's place in the array, because the reset below zeroes the stored index.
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

void Team_StartLoopTimer()
{
    s_teamNextTick = 0;
}

void Team_PoolRelist()
{
    // Rebuilt in array order, which can differ from allocation order: records taken as 5 then 0
    // are relisted as 0, 5, and the script pass follows that order.
    s_teamCount = 0;
    for (Team &t : s_teams) {
        if (t.flags.used) s_teamList[s_teamCount++] = &t;
    }
}

Team *Team_New(uint8_t houseId, uint8_t action, uint8_t movementType, uint16_t minMembers, uint16_t maxMembers)
{
    Team *t = Team_PoolAllocate(0xFFFF);
    if (t == nullptr) return nullptr;
    t->houseId = houseId;
    t->action = action;
    t->initialAction = action;
    t->movementType = movementType;
    t->minMembers = minMembers;
    t->maxMembers = maxMembers;
    Script_InitEngine(&t->script, g_teamScript);
    Script_StartEntry(&t->script, action);
    t->script.delay = 0;
    return t;
}

int8_t Team_ActionFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (uint8_t i = 0; i < TEAM_ACTION_MAX; i++) {
        if (strcasecmp(g_teamActionNameList[i], name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}

void Team_UpdateAll()
{
    if (g_timerGame < s_teamNextTick) return;
    s_teamNextTick = g_timerGame + 5 + (Random_ShiftByte() & 7);
    g_scriptObject = nullptr;
    g_scriptUnit = nullptr;
    g_scriptStructure = nullptr;

    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Team *t = Team_PoolFindNext(&filter); t != nullptr; t = Team_PoolFindNext(&filter)) {
        g_scriptTeam = t;
        // Checked before the delay, so a team's delay stands still until its house has sighted an
        // enemy.
        if (t->houseId >= HOUSE_POOL_SIZE || !House_PoolGet(t->houseId)->flags.enemySighted) continue;
        // The delay counts passes, not ticks: 3 skips three passes and the script steps in the
        // fourth.
        if (t->script.delay != 0) {
            t->script.delay--;
            continue;
        }
        if (!Script_IsActive(&t->script)) continue;
        // Without the enhanced rules, a step returning false ends the pass, and teams later in the
        // list wait for the next one.
        if (!Script_Step(&t->script) && !g_enhancedRules) break;
    }
}
