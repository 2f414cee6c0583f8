// Start-up and shutdown of the whole program.
#pragma once

extern const char *g_windowTitle;

// Takes every subsystem down, the display last; does not end the process.
void Game_Shutdown();
