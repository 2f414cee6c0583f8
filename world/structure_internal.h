// Helpers the structure files share among themselves.
#pragma once

#include "world/structure.h"
#include "world/tables.h"

// The tile at an offset from another, or 0xFFFF when it leaves the map.
PackedTile Structure_OffsetTile(PackedTile tile, int offset);
// The structure's type row, or none for a record whose type or layout is bad.
const StructureTypeInfo *Structure_Info(const Structure *s);
PackedTile Structure_Tile(const Structure *s);

struct House;
// Credits never wrap: what would pass 0xFFFF is lost.
void Structure_Credit(House *h, uint32_t amount);
// A string of the tables; "" for an empty slot.
const char *Structure_String(uint16_t stringId);
// Posts a string of the tables on the status line.
void Structure_PostString(uint16_t stringId, int16_t importance);

// A position as the sound front end takes it.
uint32_t Structure_SoundPosition(WorldPos pos);
// Binds the structure program again and starts the type's entry.
void Structure_RestartScript(Structure *s);
