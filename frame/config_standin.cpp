// Stand-in for the configuration until it is built: no file is read, so every
// key takes its default.
#include "frame/config.h"

#include <cstring>

bool Config_Load() { return false; }
void Config_Free() {}

int32_t Config_GetInteger(const char *key, int32_t defaultValue)
{
    (void)key;
    return defaultValue;
}

bool Config_ReadLanguage(Settings *settings)
{
    (void)settings;
    return false;
}

ScaleFilter Config_GetScaleFilter() { return SCALEFILTER_NEAREST; }
int32_t Config_GetFramerate() { return 60; }
uint8_t Config_GetLogMode() { return 0; }
