// Stand-in for the string tables until they are built: every slot is empty
// and file names keep the name given.
#include "frame/strings.h"

void String_Init() {}
void String_Uninit() {}

const char *String_Get(uint16_t id)
{
    (void)id;
    return nullptr;
}

const char *String_GenerateFilename(const char *name)
{
    return name;
}
