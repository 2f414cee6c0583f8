// Stand-in until the configuration file is read: no text is loaded, so every
// key has its default.
#include "frame/config.h"

int32_t Config_GetInteger(const char *key, int32_t defaultValue)
{
    (void)key;
    return defaultValue;
}
