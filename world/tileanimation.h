// Tile animations: small programs that change the tiles of one spot of the
// map over time. Stand-in header: what the structures start and stop.
#pragma once

#include "world/tile.h"

#include <cstdint>

struct TileAnimCommand {
    uint16_t opcode;
    int16_t argument;
};

constexpr uint16_t TILEANIM_STRUCTURE_ROWS = 29;
// Row 0 rubble, row 1 a freshly placed structure, the others by state.
extern const TileAnimCommand *const g_structureAnimScripts[TILEANIM_STRUCTURE_ROWS];

void TileAnimation_Start(const TileAnimCommand *program, WorldPos position, uint16_t layout, uint8_t houseId,
                         uint8_t tileGroup);
void TileAnimation_StopAtTile(PackedTile tile);
