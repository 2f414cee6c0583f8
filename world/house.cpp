#include "world/house.h"

#include <cassert>

static House s_houses[HOUSE_POOL_SIZE];
static House *s_houseList[HOUSE_POOL_SIZE];
static uint16_t s_houseCount;

House *House_PoolGet(uint8_t index)
{
    assert(index < HOUSE_POOL_SIZE);
    return &s_houses[index];
}

House *House_PoolFindNext(PoolFilter *filter)
{
    if (filter->position != 0xFFFF && filter->position >= s_houseCount) return nullptr;
    for (filter->position++; filter->position < s_houseCount; filter->position++) {
        House *h = s_houseList[filter->position];
        if (h != nullptr) return h;
    }
    return nullptr;
}

House *House_PoolAllocate(uint8_t index)
{
    if (index >= HOUSE_POOL_SIZE) return nullptr;
    House *h = &s_houses[index];
    if (h->flags.used) return nullptr;

    *h = House{};
    h->index = index;
    h->starportOrderHead = 0xFFFF;
    h->flags.used = 1;
    s_houseList[s_houseCount++] = h;
    return h;
}

void House_PoolClear()
{
    for (House &h : s_houses) h = House{};
    for (House *&entry : s_houseList) entry = nullptr;
    s_houseCount = 0;
}
