// The files the game screen's full repaint reads, in a throw-away tree: a
// data directory holding a plain "SCREEN.CPS" (colour `fill`), the file
// layer started over it, HOME's personal directory for saves and options.
#pragma once

#include "tools/temptree.h"

#include <cstdint>

struct GameScreenFiles {
    TempTree tree;
    explicit GameScreenFiles(uint8_t fill = 0);
    ~GameScreenFiles();
    // The files a reload of the tile set reads: a plain ICON.ICN, an ICON.MAP
    // whose group g holds 100 * g + k, and a small UNIT.EMC. The reload
    // replaces the installed tile group map.
    void AddTileFiles();
};
