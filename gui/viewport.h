// The viewport over the map. Stand-in: only its position, redraw request and
// blinking message until the viewport module lands.
#pragma once

#include "world/tile.h"

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
extern uint8_t g_viewportRedrawAll;  // draw the whole viewport at the next frame
extern const char *g_viewportMessage;     // shown blinking over the map, null = none
extern uint16_t g_viewportMessageFlags;   // blink phases left; drawn while bit 0 is set
