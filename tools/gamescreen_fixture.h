// The files the game screen's full repaint reads, in a throw-away tree: a
// data directory holding a plain "SCREEN.CPS" (colour `fill`), the file
// layer started over it, HOME's personal directory for saves and options.
#pragma once

#include "tools/temptree.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameScreenFiles {
    TempTree tree;
    explicit GameScreenFiles(uint8_t fill = 0);
    ~GameScreenFiles();
    // The files a reload of the tile set reads: a plain ICON.ICN, an ICON.MAP
    // whose group g holds 100 * g + k, and a small UNIT.EMC. The reload
    // replaces the installed tile group map.
    void AddTileFiles();
};

// Builds g_gameWidgets from the game screen's templates; the free forgets
// and frees every widget of it.
void GameScreen_BuildWidgets();
void GameScreen_FreeWidgets();

// The game screen ready for clicks: its files, the world of the structure
// tests, the game screen sprites, the string table of `texts`, the widget
// list, a zeroed palette 1, the input script running with the pointer
// enabled, the game clock on, and the selection modes settled at 4.
struct GameScreenSession {
    GameScreenFiles files;
    explicit GameScreenSession(const std::vector<std::string> &texts);
    ~GameScreenSession();
};
