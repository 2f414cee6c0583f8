// The head that units and structures share, its flag word, and the search
// state of the pool iterators. The pools themselves live in the unit,
// structure, house and team modules.
#pragma once

#include "world/index.h"
#include "world/script.h"
#include "world/tile.h"

#include <cstdint>

struct ObjectFlags {
    uint32_t used : 1;              // the record is taken
    uint32_t allocated : 1;         // alive; cleared when it starts to die
    uint32_t isNotOnMap : 1;        // inside a structure or carrier, or not placed
    uint32_t isSmoking : 1;
    uint32_t secondShotDue : 1;
    uint32_t altSprite : 1;
    uint32_t bulletBig : 1;
    uint32_t onRoughTerrain : 1;
    uint32_t carrying : 1;
    uint32_t byScenario : 1;
    uint32_t degrades : 1;
    uint32_t highlighted : 1;
    uint32_t redrawAir : 1;
    uint32_t repairing : 1;
    uint32_t onHold : 1;
    uint32_t unused15 : 1;
    uint32_t isUnit : 1;
    uint32_t upgrading : 1;
};

// The bits a saved game keeps: 0-14, 16 and 17.
constexpr uint32_t OBJECTFLAGS_SAVE_MASK = 0x37FFF;

uint32_t Object_FlagsToWord(ObjectFlags flags);
ObjectFlags Object_FlagsFromWord(uint32_t word);

// Distance in 1/256 tile from the object to the target; a structure target is
// measured to its footprint tile facing the object.
uint16_t Object_DistanceToTarget(const Object *object, EncodedIndex target);

struct Object {
    uint16_t index;                 // own index in its pool
    uint8_t type;                   // UnitType or StructureType
    uint8_t linkedIndex;            // a unit inside or carried; 0xFF none
    ObjectFlags flags;
    uint8_t houseId;
    uint8_t seenByHouses;           // bit n: house n has seen it
    WorldPos position;
    uint16_t hitpoints;
    ScriptState script;
};

// Owned by the caller of a find-next walk; start with position 0xFFFF.
struct PoolFilter {
    uint8_t houseId;                // 0xFF any
    uint16_t type;                  // 0xFFFF any
    uint16_t position;              // in the live list of the record last returned
};

// Raised while a scenario or saved game is read or written: the iterators
// then also return records off the map, and unit caps do not apply.
extern uint16_t g_loadInProgress;

// The unit on the tile, else the structure there, else none; also none when
// the cell's index names no record of its pool.
Object *Object_AtTile(PackedTile tile);

// Removes an entry from a pool's live list, closing the gap so that the others
// keep their order; an entry that is not listed leaves the list unchanged.
template <typename T>
void Object_ListRemove(T **list, uint16_t *count, const T *entry)
{
    for (uint16_t i = 0; i < *count; i++) {
        if (list[i] != entry) continue;
        for (uint16_t j = i + 1; j < *count; j++) list[j - 1] = list[j];
        (*count)--;
        list[*count] = nullptr;
        return;
    }
}

// The partner link (script variable 4) of two objects that work together.
void Object_SetPartner(Object *object, EncodedIndex partner);
void Object_ClearPartner(Object *object);
void Object_LinkPartners(EncodedIndex a, EncodedIndex b);
