// Stand-in for the explosions until they are built: no slot is ever taken,
// so nothing advances and nothing is drawn.
#include "world/explosion.h"

void Explosion_Tick() {}

const Explosion *Explosion_Get(uint16_t slot)
{
    (void)slot;
    return nullptr;
}
