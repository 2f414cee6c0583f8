// Stand-in for the dissolves until they are built: the area is copied at
// once, without the block-by-block transition.
#include "gui/dissolve.h"

#include "gui/draw.h"

void Draw_DissolveBlocks(int xSrc, int ySrc, int xDst, int yDst, int width, int height, ScreenId src, ScreenId dst)
{
    Draw_CopyScreenRegion(xSrc, ySrc, xDst, yDst, width, height, src, dst);
}
