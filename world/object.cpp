#include "world/object.h"

#include "world/map.h"
#include "world/structure.h"
#include "world/unit.h"

uint16_t g_loadInProgress;

uint32_t Object_FlagsToWord(ObjectFlags f)
{
    return f.used | f.allocated << 1 | f.isNotOnMap << 2 | f.isSmoking << 3 | f.secondShotDue << 4 |
           f.altSprite << 5 | f.bulletBig << 6 | f.onRoughTerrain << 7 | f.carrying << 8 | f.byScenario << 9 |
           f.degrades << 10 | f.highlighted << 11 | f.redrawAir << 12 | f.repairing << 13 | f.onHold << 14 |
           f.unused15 << 15 | f.isUnit << 16 | f.upgrading << 17;
}

ObjectFlags Object_FlagsFromWord(uint32_t w)
{
    ObjectFlags f{};
    f.used = w & 1;
    f.allocated = w >> 1 & 1;
    f.isNotOnMap = w >> 2 & 1;
    f.isSmoking = w >> 3 & 1;
    f.secondShotDue = w >> 4 & 1;
    f.altSprite = w >> 5 & 1;
    f.bulletBig = w >> 6 & 1;
    f.onRoughTerrain = w >> 7 & 1;
    f.carrying = w >> 8 & 1;
    f.byScenario = w >> 9 & 1;
    f.degrades = w >> 10 & 1;
    f.highlighted = w >> 11 & 1;
    f.redrawAir = w >> 12 & 1;
    f.repairing = w >> 13 & 1;
    f.onHold = w >> 14 & 1;
    f.unused15 = w >> 15 & 1;
    f.isUnit = w >> 16 & 1;
    f.upgrading = w >> 17 & 1;
    return f;
}

Object *Object_AtTile(PackedTile tile)
{
    if (tile & 0xF000) return nullptr;
    // The index byte comes from saved games as it stands: 0 or a value past
    // the pool names nothing.
    const MapTile &cell = g_mapTiles[tile];
    uint16_t index = static_cast<uint16_t>(cell.index - 1);
    if (cell.hasUnit) return cell.index != 0 && index < UNIT_POOL_SIZE ? &Unit_PoolGet(index)->o : nullptr;
    if (cell.hasStructure) return cell.index != 0 && index < STRUCTURE_POOL_SIZE ? &Structure_PoolGet(index)->o : nullptr;
    return nullptr;
}
