// Stand-in for the strategic map until it is built: the played-regions mask
// that a new campaign clears, and a choice made without a screen.
#include "gui/strategicmap.h"

uint32_t g_playedRegions;

// The scenario the first region of the step's list leads to.
uint16_t StrategicMap_Present(uint16_t step, uint8_t won)
{
    (void)won;
    if (step == 0) return 1;
    uint16_t base = static_cast<uint16_t>(3 * (step - 1));
    if (step <= 7) return static_cast<uint16_t>(base + 2);
    return static_cast<uint16_t>(step == 8 ? base + 1 : base);
}
