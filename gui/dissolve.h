// Dissolve transitions between screens.
#pragma once

#include "gui/gfx.h"

void Draw_DissolveBlocks(int xSrc, int ySrc, int xDst, int yDst, int width, int height, ScreenId src, ScreenId dst);
