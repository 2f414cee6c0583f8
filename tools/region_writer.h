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

struct RegionStep {
    int step;
    std::vector<RegionOwners> owners;
    std::vector<RegionText> texts;    // under the language code of the file
    std::vector<RegionArrowRow> arrows;
    std::string extraLines;           // written as they stand at the section's end
};

struct RegionPiece {
    int region, x, y;             // relative to the map area's top-left corner
};

struct RegionFile {
    std::string totalRegions;     // the "TOTAL REGIONS" value as written
    std::string language = "ENG";
    std::vector<RegionStep> steps;
    std::vector<RegionPiece> pieces;
};

std::string RegionFile_Write(const RegionFile &regions);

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

// A whole data set for the screen, as the screen tests use it: six regions,
// region r the 40-pixel column r of the map area (display x from
// RegionFixture_ColumnX(r)), its piece a 20 by 10 block of house colour 144
// at (ColumnX + 5, 44) of the display and its arrows at (ColumnX + 12, 100).
// Step 1: Brevanoth takes 1, Caldaris 2, regions 3 and 4 offered; step 2:
// Brevanoth takes 3, Kelthoran 5, offered 4, 6 (arrow 1) and 3; step 3:
// Vinta takes 4, offered 2 and 6; steps 4 to 8 offer 5 and 1.
constexpr int REGIONFIXTURE_PIECE_Y = 44;
constexpr int REGIONFIXTURE_ARROW_Y = 100;
constexpr uint8_t REGIONFIXTURE_MAPMACH = 3, REGIONFIXTURE_PLANET = 8, REGIONFIXTURE_TOLMMAP = 9,
                  REGIONFIXTURE_TOLMRGN = 7;
constexpr uint8_t REGIONFIXTURE_ARROW_COLOUR = 230;   // arrow 0; arrow 1 is 231
constexpr int RegionFixture_ColumnX(int region) { return 8 + 40 * (region - 1); }
RegionArrowRow RegionFixture_Arrow(int region, int arrow = 0);
RegionFile RegionFixture_SixRegions();
std::vector<RegionRect> RegionFixture_SixColumns();
struct TempTree;
// The four pictures in plain colours, the region file under `regionFile`
// (its data path, e.g. "data/REGIONH.INI") and the click map.
void RegionFixture_WriteFiles(const TempTree &tree, const std::string &regionFile, const RegionFile &regions,
                              const std::vector<RegionRect> &clickMap);
// The pieces of regions 1 to 6 and arrows 0 and 1.
void RegionFixture_InstallSprites();
