// The minimap of the game screen.
#pragma once

#include <cstdint>

void Minimap_RenderAll(uint16_t mode);
