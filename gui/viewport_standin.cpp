// Stand-in for the viewport: its position, at the top-left corner of the map.
#include "gui/viewport.h"

PackedTile g_tacticalPos;
