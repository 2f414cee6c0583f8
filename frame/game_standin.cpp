// Stand-in until start-up and shutdown exist: of the subsystems only the
// display is taken down.
#include "frame/game.h"

#include "video/video.h"

const char *g_windowTitle = "Tarmisol - v0.9";

void Game_Shutdown()
{
    Video_Close();
}
