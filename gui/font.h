// Bitmap fonts of 4-bit glyphs (FNT files): the main, small and cut-scene
// fonts, the current font and its measures.
#pragma once

#include <cstdint>
#include <span>

struct FontGlyph {
    uint8_t width;
    uint8_t top;        // blank rows above the stored ones
    uint8_t lines;      // rows stored, never reaching below the font height
    uint8_t *pixels;    // lines * width values 0..15; NULL only for a glyph without pixel data
};

struct Font {
    uint8_t height;
    uint8_t maxWidth;
    uint8_t count;
    FontGlyph *glyphs;
};

extern Font *g_mainFont;
extern Font *g_smallFont;
extern Font *g_cutsceneFont;
extern Font *g_activeFont;
extern int8_t g_glyphSpacing;

// NULL, with a message naming `name`, when the bytes are not a whole font.
Font *Font_Parse(const char *name, std::span<const uint8_t> file);
Font *Font_Load(const char *name);
bool Font_LoadAll();
void Font_Free(Font *font);
void Font_FreeAll();
void Font_SetCurrent(Font *font);
uint16_t Font_MeasureChar(uint8_t c);
uint16_t Font_MeasureString(const char *text);
