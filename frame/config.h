// The program's own configuration "tarmisol.ini", section [tarmisol].
#pragma once

#include <cstdint>

// True exactly when the key exists; otherwise dest receives the default.
bool Config_GetString(const char *key, const char *defaultValue, char *dest, uint16_t destSize);
int32_t Config_GetInteger(const char *key, int32_t defaultValue);
