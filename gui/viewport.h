// The viewport over the map. Stand-in: only its position until the viewport
// module lands.
#pragma once

#include "world/tile.h"

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
