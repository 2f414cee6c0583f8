// Saving and loading a game: "_save%03d.dat" chunked files in the personal
// directory.
#pragma once

// True when the whole file was written.
bool Save_GameFile(const char *filename, const char *description);
// True when the game was loaded.
bool Load_GameFile(const char *filename);
