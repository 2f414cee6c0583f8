// Strategic map data for tests: the region file ("REGION%c.INI") as text,
// the click map ("RGNCLK.CPS") as a picture, and a sprite table holding the
// region pieces and arrows at the numbers the screen draws them from.
#pragma once

#include "tools/bytes.h"
#include "tools/gfx_fixtures.h"

#include <cstdint>
#include <string>
#include <vector>

struct RegionOwners {
    uint8_t house;                // HouseId; the key is its name's first three letters
    std::vector<int> regions;     // in list order
};

struct RegionText {
    int region;
    std::string text;
};

struct RegionArrowRow {
    int region, arrow, x, y;      // one "REG<n>" entry, n counted from 1
};

struct RegionStepSpec {
    int step;
    std::vector<RegionOwners> owners;
    std::vector<RegionText> texts;    // under the language code of the spec
    std::vector<RegionArrowRow> arrows;
    std::string extraLines;           // written as they stand at the section's end
};

struct RegionPiece {
    int region, x, y;             // relative to the map area's top-left corner
};

struct RegionFileSpec {
    std::string totalRegions;     // the "TOTAL REGIONS" value as written
    std::string language = "ENG";
    std::vector<RegionStepSpec> steps;
    std::vector<RegionPiece> pieces;
};

std::string RegionFile_Write(const RegionFileSpec &spec);

// A rectangle of the click map, relative to the map area (304 by 120).
struct RegionRect {
    uint8_t region;
    int x, y, width, height;
};

// The 304 by 120 click map of the rectangles (later ones on top, the rest 0).
Bytes RegionClickMap_Build(const std::vector<RegionRect> &rects);
// A full-screen picture (compression 4 packed, 0 stored) holding the click
// map at (8, 24) and a frame of `border` around it.
Bytes RegionClickMap_Picture(const Bytes &clickMap, uint16_t compression = 4, uint8_t border = 0xEE);

// Replaces the sprite table: piece r (pieces[r]) at 477 + r, arrow a
// (arrows[a]) at 505 + a; an image of width 0 leaves its slot empty.
void RegionSprites_Install(const std::vector<SpriteImage> &pieces, const std::vector<SpriteImage> &arrows);
// A solid block of one colour.
SpriteImage RegionSprites_Block(uint16_t width, uint8_t rows, uint8_t colour);
