// Hall-of-fame files for tests: the plain 128-byte table built field by
// field, scrambled with the engine's own routine, with helpers to damage it;
// and the picture, texts, fonts and palettes that the hall-of-fame and the
// mission statistics screens draw with.
#pragma once

#include "tools/bytes.h"
#include "tools/temptree.h"

#include <string>
#include <vector>

struct FameEntry {
    std::string name;        // written as given, up to 6 bytes, no terminator forced
    uint16_t score = 0;
    uint16_t rankIndex = 0;
    uint16_t campaignStep = 0;
    uint8_t houseId = 0;
};

// The plain table: each entry 16 bytes, padded with zero entries to 8.
Bytes FameWriter_Plain(const std::vector<FameEntry> &entries);
// The file's bytes: the given plain bytes (of any length) scrambled.
Bytes FameWriter_Scrambled(Bytes plain);

// "FAME.CPS": colour 1, with rows 80..115 (the statistics row background) in
// colour 7 and, from row 136 down, each 8-pixel column c in colour 40 + c
// (the house panels). It holds neither 255 nor 209, the bar colours.
Bytes FameWriter_Picture();
constexpr uint8_t FAME_PICTURE_FILL = 1;
constexpr uint8_t FAME_PICTURE_ROW_FILL = 7;
constexpr uint8_t FAME_PICTURE_PANEL_BASE = 40;

// The screens' texts: every number below 340 holds "s<n>" except those the
// screens use, which hold short words; string 21 and 22 take "%u" numbers
// ("Score %u", "Time %uh %um").
std::vector<std::string> FameWriter_Texts();

struct Font;
// Loads the texts as the string table, makes solid fonts the main (6 wide,
// 8 high) and small font (4 wide, 6 high), and allocates g_palette1 (the test
// palette) and g_workPalette. FameScreen_Free undoes it all.
void FameScreen_Setup();
void FameScreen_Free();

// A screen test's whole setting: a throw-away tree with "FAME.CPS" in its data
// directory, the file layer started over it, FameScreen_Setup, the key map
// cleared and the scripted clock and input running (ticks up to 20000).
struct FameScreenFiles {
    TempTree tree;
    FameScreenFiles();
    ~FameScreenFiles();
    FameScreenFiles(const FameScreenFiles &) = delete;
    FameScreenFiles &operator=(const FameScreenFiles &) = delete;
};
