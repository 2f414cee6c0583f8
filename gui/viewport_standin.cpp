// Stand-in for the viewport: its position, at the top-left corner of the map.
#include "gui/viewport.h"

PackedTile g_tacticalPos;

// Nothing draws the viewport yet, so the request is only kept.
uint8_t g_viewportRedrawAll;
