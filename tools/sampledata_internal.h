// Parts of the sample data set, one function per kind of file; each adds
// its files to the set under their data-file names.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct SampleFile {
    std::string name;
    Bytes data;
};

using SampleSet = std::vector<SampleFile>;

// The first landscape tile of the sample tile set (set by SampleArt_AddTiles).
extern uint16_t g_sampleTerrainBase;

void SampleData_Add(SampleSet *set, const std::string &name, const Bytes &data);
void SampleData_AddText(SampleSet *set, const std::string &name, const std::string &text);

// The game palette (house colour bands at 144 + 16 * house).
Bytes SampleArt_Palette();
void SampleArt_AddFonts(SampleSet *set);
void SampleArt_AddSprites(SampleSet *set);
void SampleArt_AddTiles(SampleSet *set);
void SampleArt_AddPictures(SampleSet *set);
void SampleArt_AddAnimations(SampleSet *set);
// A 320 by 200 picture: a plain background with a caption in our own font.
Bytes SampleArt_Screen(uint8_t background, uint8_t ink, const std::string &caption);
// Draws text in the 5 by 7 font into a 320-wide pixel buffer.
void SampleArt_DrawText(Bytes *pixels, int width, int x, int y, const std::string &text, uint8_t ink);

void SampleText_AddStrings(SampleSet *set);
void SampleScripts_Add(SampleSet *set);
void SampleWorld_AddScenarios(SampleSet *set);
void SampleSound_Add(SampleSet *set);
