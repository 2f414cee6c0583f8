// Stand-in until the game screen's selection modes exist: only their state.
#include "gui/gui.h"

uint16_t g_selectionType;
int16_t g_placementValid;
