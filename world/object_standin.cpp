// Stand-in for object pairing until it exists. The target distance: every
// target, a structure too, is measured to its position (a structure's
// centre), not to the footprint tile that faces the object.
#include "world/object.h"

#include "world/index.h"

uint16_t Object_DistanceToTarget(const Object *object, EncodedIndex target)
{
    if (object == nullptr) return 0;
    return Tile_Distance(object->position, Index_Position(target));
}

// The links only: a partnered structure's state and tiles are not refreshed.
void Object_SetPartner(Object *object, EncodedIndex partner)
{
    if (object != nullptr) object->script.variables[4] = partner;
}

void Object_ClearPartner(Object *object)
{
    if (object == nullptr || object->script.variables[4] == 0) return;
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
    if (oa->script.variables[4] != ob->script.variables[4]) {
        Object_ClearPartner(oa);
        Object_ClearPartner(ob);
    }
    if (oa->script.variables[4] != 0) return;
    Object_SetPartner(oa, b);
    Object_SetPartner(ob, a);
}
