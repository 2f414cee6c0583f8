// Stand-in for team creation until the team logic lands: the record filled
// in a free slot, no script started.
#include "world/team.h"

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
    return t;
}
