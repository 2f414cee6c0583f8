// Until the configuration reader is built: no configuration text is loaded,
// so every key answers its default.
#include "frame/config.h"

#include <cstdio>

bool Config_GetString(const char *, const char *defaultValue, char *dest, uint16_t destSize)
{
    if (dest != nullptr && destSize > 0) std::snprintf(dest, destSize, "%s", defaultValue != nullptr ? defaultValue : "");
    return false;
}

int32_t Config_GetInteger(const char *, int32_t defaultValue)
{
    return defaultValue;
}
