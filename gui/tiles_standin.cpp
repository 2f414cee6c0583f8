// Stand-in for the tile sets until they are built: nothing is loaded.
#include "gui/tiles.h"

void Sprites_LoadIconFile() {}
