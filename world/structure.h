// Structures.
#pragma once

#include <cstdint>

// StructureType 0..18 whose name matches case-insensitively; -1 for none.
int8_t Structure_TypeFromName(const char *name);
