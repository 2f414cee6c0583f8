// Stand-in for the viewport: its position, at the top-left corner of the map.
#include "gui/viewport.h"

PackedTile g_tacticalPos;

// Nothing draws the viewport yet, so the request and the message are only kept.
uint8_t g_viewportRedrawAll;
const char *g_viewportMessage;
uint16_t g_viewportMessageFlags;
