// Stand-in for the minimap until it is built: nothing is drawn.
#include "gui/minimap.h"

void Minimap_RenderAll(uint16_t flag) { (void)flag; }
