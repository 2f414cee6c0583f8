// Stand-in for the target distance until object pairing exists: every
// target, a structure too, is measured to its position (a structure's
// centre), not to the footprint tile that faces the object.
#include "world/object.h"

#include "world/index.h"

uint16_t Object_DistanceToTarget(const Object *object, EncodedIndex target)
{
    if (object == nullptr) return 0;
    return Tile_Distance(object->position, Index_Position(target));
}
