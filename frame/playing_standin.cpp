// Stand-in for the playing pass until it is built: a scenario to start counts
// as started, and the pass only waits for the next tick.
#include "frame/playing.h"

#include "frame/game.h"
#include "frame/timer.h"

void Playing_Pass()
{
    if (g_gameMode == 2) g_gameMode = 1;
    Timer_WaitForTick();
}

int16_t g_musicAttackRequest;
