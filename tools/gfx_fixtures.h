// Fixture writers for the graphics data: sprite records and SHP sets, CPS
// pictures, palettes, FNT fonts, ICN tile sets and ICON.MAP, plus helpers to
// fill and read back screens.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// A sprite image: rows of `width` palette indices, 0 transparent.
struct SpriteImage {
    uint16_t width = 0;
    uint8_t rows = 0;
    Bytes pixels;                // rows * width
    Bytes colourTable;           // empty or 16 entries
    bool packed = true;          // LZ-packed in the file, else stored decoded
};

// The decoded pixel stream of an image (0, n for transparent runs).
Bytes Sprite_EncodeStream(const SpriteImage &image);
// A decoded in-memory record as the drawer takes it.
Bytes Sprite_BuildRecord(const SpriteImage &image);
// A record as stored in an SHP file (packed or not).
Bytes Sprite_BuildFileRecord(const SpriteImage &image);
// An SHP file; an image with width 0 makes an empty slot.
Bytes Shp_Write(const std::vector<SpriteImage> &images);

// A CPS picture of 320-byte rows; compression 4 packs it, 0 stores it.
Bytes Cps_Write(const Bytes &pixels, uint16_t compression, const Bytes &palette = {});

// A palette whose entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
Bytes Palette_Test();

struct FntGlyph {
    uint8_t width = 0;
    uint8_t top = 0;
    std::vector<Bytes> rows;     // each row `width` values 0..15; none = no pixels
};
Bytes Fnt_Write(uint8_t height, const std::vector<FntGlyph> &glyphs);
// A font of `count` solid glyphs (value 1), all `width` wide and `height` high;
// the blank has no pixels.
Bytes Fnt_Solid(uint8_t height, uint8_t width, uint8_t count = 128);
// Parses such a font and makes it the main and the current font; NULL when
// it does not parse. Font_Free it after clearing g_mainFont.
struct Font;
Font *Fnt_UseSolid(uint8_t height, uint8_t width);

// ICN chunk file: SINF, SSET (stored), RTBL, RPAL. Tiles are rows of 4-bit
// values, left pixel first.
Bytes Icn_Write(int8_t unitsWide, int8_t unitsHigh, const std::vector<Bytes> &tiles,
                const Bytes &rowOfTile, const std::vector<Bytes> &colourRows);
// ICON.MAP from groups of tile numbers.
Bytes IconMap_Write(const std::vector<std::vector<uint16_t>> &groups);

// Screens in tests: a canary fill and a rectangle as text.
void Screen_FillCanary(int screen, uint8_t value);
std::string Screen_Dump(int screen, int x, int y, int width, int height);
