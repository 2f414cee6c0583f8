#include "world/unit.h"

#include "frame/game.h"
#include "world/house.h"
#include "world/tables.h"

#include <cassert>

static Unit s_units[UNIT_POOL_SIZE];
Unit *g_unitList[UNIT_POOL_SIZE];
uint16_t g_unitCount;

Unit *Unit_PoolGet(uint16_t index)
{
    assert(index < UNIT_POOL_SIZE);
    return &s_units[index];
}

uint8_t Unit_CurrentHouse(const Unit *unit)
{
    if (unit == nullptr) return HOUSE_INVALID;
    if (unit->deviation == 0) return unit->o.houseId;
    uint8_t deviating = g_enhancedRules ? unit->deviatedHouse : static_cast<uint8_t>(HOUSE_VINTA);
    // A deviating house from a damaged saved game must not reach the house pool.
    return deviating < HOUSE_MAX ? deviating : unit->o.houseId;
}

Unit *Unit_PoolFindNext(PoolFilter *filter)
{
    if (filter->position != 0xFFFF && filter->position >= g_unitCount) return nullptr;
    for (filter->position++; filter->position < g_unitCount; filter->position++) {
        Unit *u = g_unitList[filter->position];
        if (u->o.flags.isNotOnMap && g_loadInProgress == 0) continue;
        if (filter->houseId != 0xFF && filter->houseId != Unit_CurrentHouse(u)) continue;
        if (filter->type != 0xFFFF && filter->type != u->o.type) continue;
        return u;
    }
    return nullptr;
}

Unit *Unit_PoolAllocate(uint16_t index, uint8_t type, uint8_t houseId)
{
    // Out-of-range types, houses and indices (from scenario or saved-game
    // data) fail like a full pool instead of reaching past the tables.
    if (type >= UNIT_MAX || houseId >= HOUSE_MAX) return nullptr;
    const UnitTypeInfo &info = g_unitTypeInfo[type];
    House *house = House_PoolGet(houseId);

    bool ignoresCap = info.movementType == MOVEMENT_WINGED || info.movementType == MOVEMENT_SLITHER || g_loadInProgress != 0;
    if (!ignoresCap && house->unitCount >= house->unitCountMax) return nullptr;

    Unit *u = nullptr;
    if (index != 0 && index != 0xFFFF) {
        if (index < UNIT_POOL_SIZE && !s_units[index].o.flags.used) u = &s_units[index];
    } else {
        for (uint16_t i = info.slotFirst; i <= info.slotLast && i < UNIT_POOL_SIZE; i++) {
            if (!s_units[i].o.flags.used) {
                u = &s_units[i];
                break;
            }
        }
    }
    if (u == nullptr || g_unitCount >= UNIT_POOL_SIZE) return nullptr;

    house->unitCount++;
    uint16_t own = static_cast<uint16_t>(u - s_units);
    *u = Unit{};
    u->o.index = own;
    u->o.type = type;
    u->o.linkedIndex = 0xFF;
    u->o.flags.used = 1;
    u->o.flags.allocated = 1;
    u->o.flags.isUnit = 1;
    u->o.houseId = houseId;
    u->route[0] = 0xFF;
    if (type == UNIT_SANDWORM) u->load = 3;
    g_unitList[g_unitCount++] = u;
    return u;
}

// Counts never wrap below zero: a record whose owner changed behind the
// pool's back would otherwise leave its house at 65535 units, unable to build.
static void UncountUnit(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(houseId);
    if (h->unitCount > 0) h->unitCount--;
}

void Unit_PoolFree(Unit *unit)
{
    if (unit == nullptr) return;
    unit->o.flags = ObjectFlags{};
    Script_InitEngine(&unit->o.script, g_unitScript);
    Object_ListRemove(g_unitList, &g_unitCount, unit);
    UncountUnit(unit->o.houseId);
}

void Unit_PoolClear()
{
    for (Unit &u : s_units) u = Unit{};
    for (Unit *&entry : g_unitList) entry = nullptr;
    g_unitCount = 0;
}

void Unit_PoolRelist()
{
    PoolFilter houses = {0xFF, 0xFFFF, 0xFFFF};
    for (House *h = House_PoolFindNext(&houses); h != nullptr; h = House_PoolFindNext(&houses)) h->unitCount = 0;

    g_unitCount = 0;
    for (Unit &u : s_units) {
        if (!u.o.flags.used) continue;
        g_unitList[g_unitCount++] = &u;
        if (u.o.houseId < HOUSE_MAX) House_PoolGet(u.o.houseId)->unitCount++;
    }
    for (uint16_t i = g_unitCount; i < UNIT_POOL_SIZE; i++) g_unitList[i] = nullptr;
}
