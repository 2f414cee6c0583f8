// Stand-in until the minimap exists: nothing is drawn.
#include "gui/minimap.h"

void Minimap_RenderAll(uint16_t mode) { (void)mode; }
