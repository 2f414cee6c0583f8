// The minimap in the game screen's corner.
#pragma once

#include <cstdint>

// Draws all tiles and the frame; flag 0 brings it onto the display.
void Minimap_RenderAll(uint16_t flag);
