// Tile animations: short programs that change a tile's picture over time
// (track marks, craters, building animations). Stand-in header: only what
// the unit and structure logic start and stop.
#pragma once

#include "world/tile.h"

#include <cstdint>

// 32 rows of commands of the unit animations; rows 24-31 are track marks.
extern const uint16_t g_unitAnimScripts[32][5];

// 29 rows of the structure animations: row 0 rubble, row 1 a structure just
// placed, the others by the types' states.
extern const uint16_t g_structureAnimScripts[29][17];

void TileAnimation_Start(const uint16_t *program, WorldPos pos, uint16_t layout, uint8_t houseId, uint16_t tileGroup);
void TileAnimation_StopAtTile(PackedTile tile);
void TileAnimation_Tick();
