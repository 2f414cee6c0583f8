// Stand-in for the unit module until it is built: the name lookup only.
#include "world/unit.h"

#include "world/tables.h"

#include <strings.h>

int8_t Unit_TypeFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < UNIT_MAX; i++) {
        const char *typeName = g_unitTypeInfo[i].o.name;
        if (typeName != nullptr && strcasecmp(typeName, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}
