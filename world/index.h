// Encoded references to none, a tile, a unit or a structure: the 16-bit
// values that targets, homes, script arguments and saved games use.
#pragma once

#include "world/tile.h"

#include <cstdint>

// Bits 14-15: 00 none, 01 unit, 10 structure, 11 tile (2x + 1 in bits 0-6,
// 2y + 1 in bits 7-13).
using EncodedIndex = uint16_t;

enum IndexKind : uint8_t {
    INDEX_NONE, INDEX_TILE, INDEX_UNIT, INDEX_STRUCTURE,
};

struct Object;
struct Unit;
struct Structure;

IndexKind Index_Kind(EncodedIndex value);
uint16_t Index_Value(EncodedIndex value);
PackedTile Index_TileToPacked(EncodedIndex value);
EncodedIndex Index_Make(uint16_t value, IndexKind kind);
bool Index_IsAlive(EncodedIndex value);
PackedTile Index_PackedTile(EncodedIndex value);
WorldPos Index_Position(EncodedIndex value);
Unit *Index_ToUnit(EncodedIndex value);
Structure *Index_ToStructure(EncodedIndex value);
Object *Index_ToObject(EncodedIndex value);
