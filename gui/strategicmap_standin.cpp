// Stand-in for the strategic map until it is built: only the played-regions
// mask that a new campaign clears.
#include "gui/strategicmap.h"

uint32_t g_playedRegions;
