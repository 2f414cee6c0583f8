// Tile animations: short programs that change the tiles of one spot of the
// map over time (working structures, vehicle tracks, crater marks). They run
// on the interface clock inside the per-frame drawing, so they go on while
// the game clock is stopped.
#pragma once

#include "world/tile.h"

#include <cstdint>

constexpr uint16_t TILEANIMATION_POOL_SIZE = 112;

// Programs are pairs of (u16 opcode, i16 argument) words.
enum TileAnimationOpcode : uint16_t {
    TILEANIM_STOP, TILEANIM_END, TILEANIM_OVERLAY, TILEANIM_WAIT, TILEANIM_RESTART, TILEANIM_SOUND,
    TILEANIM_FOOTPRINT, TILEANIM_JUMP, TILEANIM_GROUP,
};

struct TileAnimation {
    uint32_t dueTime;               // g_timerGUI value of the next command
    uint16_t layout;                // StructureLayout of the footprint changed; 0 one tile
    uint8_t houseId;
    uint8_t commandIndex;
    uint8_t tileGroup;
    const uint16_t *program;        // none: free slot
    WorldPos position;
};

// 32 rows of four commands and the stop that restores the tile; rows 24-31
// are the vehicle tracks by 8-way direction.
extern const uint16_t g_unitAnimScripts[32][10];

// 29 rows of up to 16 commands: row 0 rubble, row 1 a structure just placed,
// the others by the types' states.
extern const uint16_t g_structureAnimScripts[29][32];

void TileAnimation_Reset();
// A NULL program only stops the old animation of the tile and marks it.
void TileAnimation_Start(const uint16_t *program, WorldPos pos, uint16_t layout, uint8_t houseId, uint16_t tileGroup);
void TileAnimation_StopAtTile(PackedTile tile);
void TileAnimation_Tick();

// The slot, for the tests and the debugger; none beyond the pool.
const TileAnimation *TileAnimation_Get(uint16_t slot);
