// The viewport over the map. Stand-in: its position, the redraw request, the
// blinking message, the unit counters and the position arithmetic until the
// viewport module lands.
#pragma once

#include "world/tile.h"

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
extern uint8_t g_viewportRedrawAll;  // draw the whole viewport at the next frame
extern const char *g_viewportMessage;     // shown blinking over the map, null = none
extern uint16_t g_viewportMessageFlags;   // blink phases left; drawn while bit 0 is set

extern PackedTile g_tacticalPosNext; // top-left tile requested for the next frame
extern PackedTile g_mapCursorPos;     // the map cursor's tile
extern PackedTile g_mapCursorPosNext; // the map cursor's tile for the next frame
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

struct Widget;


// The per-frame update of the map view (0 the display, -1 for the interface repaint).
void GUI_FrameUpdate(int16_t screen);
// Moves the view so that the tile is near its centre.
void Map_CentreViewportOn(PackedTile tile);
// Sets the selection rectangle's size (bit 7: query only); the previous layout.
uint16_t Map_SetSelectionLayout(uint16_t layout);
// Click procedure of the map view, its scroll edges and the minimap.
bool Viewport_MapAreaClick(Widget *w);
