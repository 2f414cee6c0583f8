#include "world/structure.h"

#include "world/house.h"
#include "world/tables.h"

#include <cassert>

static Structure s_structures[STRUCTURE_POOL_SIZE];
// Records 0..78 only; the three fixed records are never listed.
static Structure *s_structureList[STRUCTURE_INDEX_WALL];
static uint16_t s_structureCount;

static bool IsFixedType(uint8_t type)
{
    return type == STRUCTURE_CONCRETE || type == STRUCTURE_CONCRETE4 || type == STRUCTURE_WALL;
}

Structure *Structure_PoolGet(uint16_t index)
{
    assert(index < STRUCTURE_POOL_SIZE);
    return &s_structures[index];
}

Structure *Structure_PoolFindNext(PoolFilter *filter)
{
    // Behind the live list come the wall, Concrete4 and Concrete records,
    // each once its first allocation has written its own index into it.
    uint16_t positions = static_cast<uint16_t>(s_structureCount + 3);
    if (filter->position != 0xFFFF && filter->position >= positions) return nullptr;
    for (filter->position++; filter->position < positions; filter->position++) {
        Structure *s;
        if (filter->position < s_structureCount) {
            s = s_structureList[filter->position];
        } else {
            uint16_t fixed = static_cast<uint16_t>(STRUCTURE_INDEX_WALL + (filter->position - s_structureCount));
            s = &s_structures[fixed];
            if (s->o.index != fixed) continue;
        }
        if (s->o.flags.isNotOnMap && g_loadInProgress == 0) continue;
        if (filter->houseId != 0xFF && filter->houseId != s->o.houseId) continue;
        if (filter->type != 0xFFFF && filter->type != s->o.type) continue;
        return s;
    }
    return nullptr;
}

Structure *Structure_PoolAllocate(uint16_t index, uint8_t type)
{
    if (type >= STRUCTURE_MAX) return nullptr;

    Structure *s = nullptr;
    if (type == STRUCTURE_CONCRETE) s = &s_structures[STRUCTURE_INDEX_CONCRETE];
    else if (type == STRUCTURE_CONCRETE4) s = &s_structures[STRUCTURE_INDEX_CONCRETE4];
    else if (type == STRUCTURE_WALL) s = &s_structures[STRUCTURE_INDEX_WALL];
    else if (index == 0xFFFF) {
        for (uint16_t i = 0; i < STRUCTURE_INDEX_WALL; i++) {
            if (!s_structures[i].o.flags.used) {
                s = &s_structures[i];
                break;
            }
        }
    } else if (index < STRUCTURE_INDEX_WALL && !s_structures[index].o.flags.used) {
        s = &s_structures[index];
    }
    if (s == nullptr) return nullptr;
    if (!IsFixedType(type) && s_structureCount >= STRUCTURE_INDEX_WALL) return nullptr;

    uint16_t own = static_cast<uint16_t>(s - s_structures);
    *s = Structure{};
    s->o.index = own;
    s->o.type = type;
    s->o.linkedIndex = 0xFF;
    s->o.flags.used = 1;
    s->o.flags.allocated = 1;
    if (!IsFixedType(type)) s_structureList[s_structureCount++] = s;
    return s;
}

void Structure_PoolFree(Structure *structure)
{
    if (structure == nullptr) return;
    structure->o.flags = ObjectFlags{};
    Script_InitEngine(&structure->o.script, g_structureScript);
    if (!IsFixedType(structure->o.type)) Object_ListRemove(s_structureList, &s_structureCount, structure);
}

void Structure_PoolClear()
{
    for (Structure &s : s_structures) s = Structure{};
    for (Structure *&entry : s_structureList) entry = nullptr;
    s_structureCount = 0;
}

void Structure_PoolRelist()
{
    PoolFilter houses = {0xFF, 0xFFFF, 0xFFFF};
    for (House *h = House_PoolFindNext(&houses); h != nullptr; h = House_PoolFindNext(&houses)) h->unitCount = 0;

    s_structureCount = 0;
    for (uint16_t i = 0; i < STRUCTURE_INDEX_WALL; i++) {
        if (s_structures[i].o.flags.used) s_structureList[s_structureCount++] = &s_structures[i];
    }
    for (uint16_t i = s_structureCount; i < STRUCTURE_INDEX_WALL; i++) s_structureList[i] = nullptr;
}
