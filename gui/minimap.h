// The minimap in window 3: one to three pixels a tile by map scale, with the
// frame of the viewport over it.
#pragma once

#include "world/tile.h"

#include <cstdint>

extern uint8_t g_minimapFrameBits[512];

// Draws one tile on the selected screen; true when it drew.
bool Minimap_PlotTile(PackedTile tile);
// Draws every tile and the frame; flag 0 draws on screen 1 and brings the
// square onto the display.
void Minimap_RenderAll(uint16_t flag);
// Moves the frame to the viewport tile (0xFFFF none), or redraws it with force.
void Map_MoveMinimapFrame(PackedTile tile, bool force);
// Plots the queued tiles and copies their rows to the display.
void Minimap_DrainQueue(bool scrolled);
