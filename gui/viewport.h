// The viewport over the map. Stand-in: its position, redraw request, the unit
// counters and the position arithmetic until the viewport module lands.
#pragma once

#include "world/tile.h"

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
extern uint8_t g_viewportRedrawAll;  // draw the whole viewport at the next frame
extern PackedTile g_tacticalPosNext; // top-left tile requested for the next frame
// Units the unit logic marked for the air and ground drawing passes.
extern uint16_t g_airUnitsToDraw;
extern uint16_t g_groundUnitsToDraw;

// The pixel position in the viewport window of a world position, by
// g_tacticalPosNext; true when it lies within -16..256 by -16..176.
bool Map_WorldToViewport(WorldPos pos, int16_t *x, int16_t *y);
// Moves the structure selection rectangle (0xFFFF hides it); the old tile.
PackedTile Map_MoveSelectionMarker(PackedTile tile);
// Applies the current selection mode to a tile.
void Map_SelectAtTile(PackedTile tile);
