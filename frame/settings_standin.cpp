// Stand-in for the settings module: the game options with their initial
// values; nothing is read from or written to a file.
#include "frame/settings.h"

GameOptions g_gameOptions = {1, 1, 2, 1, 0};
