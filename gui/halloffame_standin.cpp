// Stand-in for the hall of fame until it is built: it shows nothing.
#include "gui/halloffame.h"

void HallOfFame_Present(uint16_t score) { (void)score; }
