/*
 * Converts object flags to and from a 32-bit word, finds the object on a map tile, ties two
 * objects together as partners, and measures the distance from an object to a target. A partner
 * link is script variable 4 on both sides, each holding the other's encoded index. Every change of
 * it here goes through Object_SetPartner, which also keeps the state of certain structures in step
 * with the link.
 */
#include "world/object.h"

#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

uint16_t g_loadInProgress;

// The bit positions, 0 to 17, must match Object_FlagsFromWord; a flag moved or added in one needs
// the same bit in the other.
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
    // Both kinds share one index field, so the flag decides which pool it names; a unit comes
    // before the structure it stands on.
    if (cell.hasUnit) return cell.index != 0 && index < UNIT_POOL_SIZE ? &Unit_PoolGet(index)->o : nullptr;
    if (cell.hasStructure) return cell.index != 0 && index < STRUCTURE_POOL_SIZE ? &Structure_PoolGet(index)->o : nullptr;
    return nullptr;
}

void Object_SetPartner(Object *object, EncodedIndex partner)
{
    if (object == nullptr) return;
    object->script.variables[4] = partner;
    if (object->flags.isUnit || object->type >= STRUCTURE_MAX) return;
    // A structure that shows its partner does so only while no unit is inside.
    if (!(g_structureTypeInfo[object->type].o.typeFlags & STRUCTUREFLAG_READY_ON_ENTRY) || object->linkedIndex != 0xFF) return;
    if (object->index >= STRUCTURE_POOL_SIZE) return;
    Structure *s = Structure_PoolGet(object->index);
    // An object that is not the pool's own entry for its index must not change that other
    // structure's state.
    if (&s->o != object) return;
    s->state = partner != 0 ? 1 : 0;
    Structure_RefreshAnimation(s);
}

void Object_ClearPartner(Object *object)
{
    if (object == nullptr || object->script.variables[4] == 0) return;
    // Looked up before the link is cleared, as the index is lost afterwards. A partner that no
    // longer resolves is ignored by Object_SetPartner.
    Object *partner = Index_ToObject(object->script.variables[4]);
    Object_SetPartner(object, 0);
    Object_SetPartner(partner, 0);
}

void Object_LinkPartners(EncodedIndex a, EncodedIndex b)
{
    if (!Index_IsAlive(a) || !Index_IsAlive(b)) return;
    Object *oa = Index_ToObject(a);
    Object *ob = Index_ToObject(b);
    if (oa == nullptr || ob == nullptr) return;
    // Two objects already linked to each other hold different indexes, so they too are cleared and
    // linked again. Clearing also frees any former partners.
    if (oa->script.variables[4] != ob->script.variables[4]) {
        Object_ClearPartner(oa);
        Object_ClearPartner(ob);
    }
    // Still set only when both already held the same partner; that link is left alone.
    if (oa->script.variables[4] != 0) return;
    Object_SetPartner(oa, b);
    Object_SetPartner(ob, a);
}

uint16_t Object_DistanceToTarget(const Object *object, EncodedIndex target)
{
    if (object == nullptr) return 0;
    WorldPos to = Index_Position(target);
    if (Index_Kind(target) == INDEX_STRUCTURE) {
        Structure *s = Index_ToStructure(target);
        if (s != nullptr && s->o.type < STRUCTURE_MAX) {
            uint16_t layout = g_structureTypeInfo[s->o.type].layout;
            if (layout >= LAYOUT_MAX) layout = 0;
            uint8_t d = Tile_OrientationTo8(Tile_Bearing(object->position, s->o.position));
            // The bearing runs towards the structure, so the side facing the object is the
            // opposite one: direction 6 picks entry 2. If that tile falls off the map, the
            // target's own position stands.
            uint32_t t = static_cast<uint32_t>(Tile_PackedFromPos(s->o.position)) + g_footprintFacingTiles[layout][(d + 4) & 7];
            if (t < 4096) to = Tile_PackedToCentre(static_cast<PackedTile>(t));
        }
    }
    uint16_t dx = static_cast<uint16_t>(object->position.x > to.x ? object->position.x - to.x : to.x - object->position.x);
    uint16_t dy = static_cast<uint16_t>(object->position.y > to.y ? object->position.y - to.y : to.y - object->position.y);
    // The longer axis plus half the shorter approximates the straight distance without a root: 300
    // and 100 give 350.
    return dy < dx ? static_cast<uint16_t>(dx + dy / 2) : static_cast<uint16_t>(dy + dx / 2);
}
