// Explosions: short sprite programs at a world position that play sounds,
// shake the screen, mark the ground and set off spice blooms. They run on
// the interface clock inside the per-frame drawing.
#pragma once

#include "world/tile.h"

#include <cstdint>

constexpr uint16_t EXPLOSION_POOL_SIZE = 32;
constexpr uint16_t EXPLOSION_TYPE_COUNT = 20;

enum ExplosionOpcode : uint16_t {
    EXPLOSION_STOP, EXPLOSION_SPRITE, EXPLOSION_PAUSE, EXPLOSION_RANDOM_PAUSE, EXPLOSION_MOVE,
    EXPLOSION_MARK_GROUND, EXPLOSION_SOUND, EXPLOSION_SHAKE, EXPLOSION_TILE_ANIMATION, EXPLOSION_BLOOM,
};

struct Explosion {
    uint32_t dueTime;               // g_timerGUI value of the next command
    uint8_t isShown;                // a sprite is to be drawn
    uint8_t commandIndex;
    uint16_t spriteId;
    const uint16_t *program;        // pairs of (opcode, argument); none: free slot
    WorldPos position;
};

// The programs by explosion type, each ending in a stop.
extern const uint16_t *const g_explosionScripts[EXPLOSION_TYPE_COUNT];

void Explosion_Reset();
// Types above 19 are ignored; with all slots taken the explosion is dropped.
void Explosion_Start(uint16_t type, WorldPos pos);
void Explosion_Tick();
// The slot for drawing, which shows and unshows its sprite; none beyond the pool.
Explosion *Explosion_Get(uint16_t slot);
