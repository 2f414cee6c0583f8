// Saving and loading a game: "_save%03d.dat" chunked files in the personal
// directory, written and read record by record through the description
// tables of world/saveload.h. Called by the savegame window and the menu.
#pragma once

#include <cstdint>

// Bigger files are refused unread; a whole saved game takes about 50 KiB.
constexpr uint32_t SAVE_FILE_MAX_SIZE = 256 * 1024;
constexpr uint16_t SAVE_VERSION = 0x0290;
// The older layout, which names only the scenario to restart.
constexpr uint16_t SAVE_VERSION_OLDER = 0x0100;

// True when the whole file was written. The file replaces the slot only then:
// a failed save leaves the slot's earlier file as it was.
bool Save_GameFile(const char *filename, const char *description);
// True when the game was loaded, or for a file of the older layout when the
// scenario to restart was found (the game mode is then 2). The whole file is
// checked before the running world is touched: a missing, damaged or hostile
// file leaves the game as it was.
bool Load_GameFile(const char *filename);
