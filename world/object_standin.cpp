// Stand-in for object pairing until it is built. The target distance
// measures every target, a structure too, to its position (a structure's
// centre), not to the footprint tile that faces the object. The partner link
// is kept as the rules have it.
#include "world/object.h"

#include "world/index.h"
#include "world/structure.h"
#include "world/tables.h"

uint16_t Object_DistanceToTarget(const Object *object, EncodedIndex target)
{
    if (object == nullptr) return 0;
    return Tile_Distance(object->position, Index_Position(target));
}

void Object_SetPartner(Object *object, EncodedIndex index)
{
    if (object == nullptr) return;
    object->script.variables[4] = index;
    if (object->flags.isUnit || object->type >= STRUCTURE_MAX) return;
    if (!(g_structureTypeInfo[object->type].o.typeFlags & STRUCTUREFLAG_READY_ON_ENTRY)) return;
    if (object->linkedIndex != 0xFF) return;
    Structure *s = Structure_PoolGet(object->index);
    s->state = index != 0 ? 1 : 0;
    if (s->o.flags.used && !s->o.flags.isNotOnMap) Structure_RefreshAnimation(s);
}

void Object_ClearPartner(Object *object)
{
    if (object == nullptr) return;
    Object *partner = object->script.variables[4] != 0 ? Index_ToObject(object->script.variables[4]) : nullptr;
    Object_SetPartner(object, 0);
    Object_SetPartner(partner, 0);
}
