// Units.
#pragma once

#include <cstdint>

// UnitType 0..26 whose name matches case-insensitively; -1 for none.
int8_t Unit_TypeFromName(const char *name);
