// The viewport over the map. Stand-in: only its position and redraw request until the viewport
// module lands.
#pragma once

#include "world/tile.h"

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
extern uint8_t g_viewportRedrawAll;  // draw the whole viewport at the next frame
