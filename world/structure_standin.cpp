// Stand-in for the structure module until it is built: the name lookup only.
#include "world/structure.h"

#include "world/tables.h"

#include <strings.h>

int8_t Structure_TypeFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < STRUCTURE_MAX; i++) {
        const char *typeName = g_structureTypeInfo[i].o.name;
        if (typeName != nullptr && strcasecmp(typeName, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}
