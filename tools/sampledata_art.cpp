// The pictures of the sample set: palette, fonts, sprites, tiles, full-screen
// pictures and animations. Everything is drawn here from plain shapes and a
// bitmap font of our own; house colours use the first band (144..150), which
// the engine shifts to the owner's band.
#include "tools/sampledata_internal.h"

#include "tools/gfx_fixtures.h"
#include "tools/region_writer.h"
#include "tools/wsa_writer.h"
#include "world/tables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

// A const at namespace scope has internal linkage in C++ unless it was declared extern before.
// This declaration gives the table defined further down external linkage.
extern const uint8_t g_sampleTerrainBySprite[81];

namespace {

// The full-screen pictures are canvases of this size, 64000 bytes each.
constexpr int SCREEN_W = 320, SCREEN_H = 200;
// Entries 0, 2 and 5 of the first house band. SampleArt_Palette gives them 100, 80 and 50 percent
// of the house's colour.
constexpr uint8_t HOUSE_LIGHT = 0x90, HOUSE_MID = 0x92, HOUSE_DARK = 0x95;
// Indexes into the sixteen basic colours of SampleArt_Palette, for example 15 for (63, 63, 63) and
// 8 for (24, 24, 26). Reordering that table changes what these names draw.
constexpr uint8_t INK_BLACK = 0, INK_WHITE = 15, INK_GOLD = 6, INK_SLATE = 12, INK_DARK = 8, INK_GREY = 7;

// 5 by 7 glyphs for ' ' to '~', one row a byte, bit 4 the leftmost pixel.
constexpr uint8_t s_glyphs5x7[95][7] = {
    {0, 0, 0, 0, 0, 0, 0},                 // ' '
    {4, 4, 4, 4, 4, 0, 4},                 // !
    {10, 10, 0, 0, 0, 0, 0},               // "
    {10, 31, 10, 10, 31, 10, 0},           // #
    {4, 15, 20, 14, 5, 30, 4},             // $
    {25, 25, 2, 4, 8, 19, 19},             // %
    {8, 20, 20, 8, 21, 18, 13},            // &
    {4, 4, 0, 0, 0, 0, 0},                 // '
    {2, 4, 8, 8, 8, 4, 2},                 // (
    {8, 4, 2, 2, 2, 4, 8},                 // )
    {0, 10, 4, 31, 4, 10, 0},              // *
    {0, 4, 4, 31, 4, 4, 0},                // +
    {0, 0, 0, 0, 0, 4, 8},                 // ,
    {0, 0, 0, 31, 0, 0, 0},                // -
    {0, 0, 0, 0, 0, 0, 4},                 // .
    {1, 1, 2, 4, 8, 16, 16},               // /
    {14, 17, 19, 21, 25, 17, 14},          // 0
    {4, 12, 4, 4, 4, 4, 14},               // 1
    {14, 17, 1, 2, 4, 8, 31},              // 2
    {31, 2, 4, 2, 1, 17, 14},              // 3
    {2, 6, 10, 18, 31, 2, 2},              // 4
    {31, 16, 30, 1, 1, 17, 14},            // 5
    {6, 8, 16, 30, 17, 17, 14},            // 6
    {31, 1, 2, 4, 8, 8, 8},                // 7
    {14, 17, 17, 14, 17, 17, 14},          // 8
    {14, 17, 17, 15, 1, 2, 12},            // 9
    {0, 0, 4, 0, 0, 4, 0},                 // :
    {0, 0, 4, 0, 0, 4, 8},                 // ;
    {2, 4, 8, 16, 8, 4, 2},                // <
    {0, 0, 31, 0, 31, 0, 0},               // =
    {8, 4, 2, 1, 2, 4, 8},                 // >
    {14, 17, 1, 2, 4, 0, 4},               // ?
    {14, 17, 23, 21, 23, 16, 14},          // @
    {14, 17, 17, 31, 17, 17, 17},          // A
    {30, 17, 17, 30, 17, 17, 30},          // B
    {14, 17, 16, 16, 16, 17, 14},          // C
    {30, 17, 17, 17, 17, 17, 30},          // D
    {31, 16, 16, 30, 16, 16, 31},          // E
    {31, 16, 16, 30, 16, 16, 16},          // F
    {14, 17, 16, 23, 17, 17, 15},          // G
    {17, 17, 17, 31, 17, 17, 17},          // H
    {14, 4, 4, 4, 4, 4, 14},               // I
    {7, 2, 2, 2, 2, 18, 12},               // J
    {17, 18, 20, 24, 20, 18, 17},          // K
    {16, 16, 16, 16, 16, 16, 31},          // L
    {17, 27, 21, 21, 17, 17, 17},          // M
    {17, 17, 25, 21, 19, 17, 17},          // N
    {14, 17, 17, 17, 17, 17, 14},          // O
    {30, 17, 17, 30, 16, 16, 16},          // P
    {14, 17, 17, 17, 21, 18, 13},          // Q
    {30, 17, 17, 30, 20, 18, 17},          // R
    {15, 16, 16, 14, 1, 1, 30},            // S
    {31, 4, 4, 4, 4, 4, 4},                // T
    {17, 17, 17, 17, 17, 17, 14},          // U
    {17, 17, 17, 17, 17, 10, 4},           // V
    {17, 17, 17, 21, 21, 21, 10},          // W
    {17, 17, 10, 4, 10, 17, 17},           // X
    {17, 17, 10, 4, 4, 4, 4},              // Y
    {31, 1, 2, 4, 8, 16, 31},              // Z
    {14, 8, 8, 8, 8, 8, 14},               // [
    {16, 16, 8, 4, 2, 1, 1},               // backslash
    {14, 2, 2, 2, 2, 2, 14},               // ]
    {4, 10, 17, 0, 0, 0, 0},               // ^
    {0, 0, 0, 0, 0, 0, 31},                // _
    {8, 4, 0, 0, 0, 0, 0},                 // `
    {0, 0, 14, 1, 15, 17, 15},             // a
    {16, 16, 22, 25, 17, 17, 30},          // b
    {0, 0, 14, 16, 16, 17, 14},            // c
    {1, 1, 13, 19, 17, 17, 15},            // d
    {0, 0, 14, 17, 31, 16, 14},            // e
    {6, 9, 8, 28, 8, 8, 8},                // f
    {0, 15, 17, 17, 15, 1, 14},            // g
    {16, 16, 22, 25, 17, 17, 17},          // h
    {4, 0, 12, 4, 4, 4, 14},               // i
    {2, 0, 6, 2, 2, 18, 12},               // j
    {16, 16, 18, 20, 24, 20, 18},          // k
    {12, 4, 4, 4, 4, 4, 14},               // l
    {0, 0, 26, 21, 21, 17, 17},            // m
    {0, 0, 22, 25, 17, 17, 17},            // n
    {0, 0, 14, 17, 17, 17, 14},            // o
    {0, 30, 17, 17, 30, 16, 16},           // p
    {0, 15, 17, 17, 15, 1, 1},             // q
    {0, 0, 22, 25, 16, 16, 16},            // r
    {0, 0, 15, 16, 14, 1, 30},             // s
    {8, 8, 28, 8, 8, 9, 6},                // t
    {0, 0, 17, 17, 17, 19, 13},            // u
    {0, 0, 17, 17, 17, 10, 4},             // v
    {0, 0, 17, 17, 21, 21, 10},            // w
    {0, 0, 17, 10, 4, 10, 17},             // x
    {0, 17, 17, 17, 15, 1, 14},            // y
    {0, 0, 31, 2, 4, 8, 31},               // z
    {2, 4, 4, 8, 4, 4, 2},                 // {
    {4, 4, 4, 4, 4, 4, 4},                 // |
    {8, 4, 4, 2, 4, 4, 8},                 // }
    {0, 0, 8, 21, 2, 0, 0},                // ~
};

// 3 by 5 capitals, digits and the common signs for the small font; other
// characters fall back to the 5 by 7 glyphs' shape squeezed by the caller.
struct SmallGlyph {
    char c;
    // Five rows from the top down, bit 2 the leftmost of three pixels. 'L' is 4 four times, the
    // left column, and then 7, the full bottom row.
    uint8_t rows[5];
};
constexpr SmallGlyph s_glyphs3x5[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'.', {0, 0, 0, 0, 2}}, {',', {0, 0, 0, 2, 4}}, {':', {0, 2, 0, 2, 0}}, {'!', {2, 2, 2, 0, 2}},
    {'?', {6, 1, 2, 0, 2}}, {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'%', {5, 1, 2, 4, 5}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'\'', {2, 2, 0, 0, 0}},
    {'"', {5, 5, 0, 0, 0}}, {'=', {0, 7, 0, 7, 0}}, {'#', {5, 7, 5, 7, 5}}, {'&', {2, 5, 2, 5, 3}},
    {'*', {5, 2, 5, 0, 0}}, {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}}, {'[', {3, 2, 2, 2, 3}},
    {']', {6, 2, 2, 2, 6}}, {'_', {0, 0, 0, 0, 7}}, {'@', {7, 5, 7, 4, 7}}, {'$', {3, 6, 2, 3, 6}},
};

// Columns a glyph uses: first and one past the last, out of `width`.
void GlyphSpan(const uint8_t *rows, int count, int width, int *first, int *end)
{
    // All rows are merged into one mask, so a column counts as used when any row has a pixel in
    // it. '!' in the 5-wide font merges to 4, which is column 2, giving first 2 and end 3. For a
    // glyph without pixels end stays 0, and the callers test for that to recognise a blank.
    uint8_t all = 0;
    for (int r = 0; r < count; r++) all |= rows[r];
    *first = width;
    *end = 0;
    for (int x = 0; x < width; x++) {
        if (all & (1 << (width - 1 - x))) {
            *first = std::min(*first, x);
            *end = x + 1;
        }
    }
}

// Codes outside 32 to 126 are drawn as '?', which keeps the index within the 95 glyphs of the
// table: 32 gives 0 and 126 gives 94.
const uint8_t *Glyph5x7(unsigned char c)
{
    if (c < 32 || c > 126) c = '?';
    return s_glyphs5x7[c - 32];
}

// A proportional glyph: its used columns and two blank columns after them
// (the text drawer's default spacing takes one back).
FntGlyph MakeGlyph(const uint8_t *rows, int count, int width, int top, int blankWidth)
{
    // The glyph is moved left so that its first used column becomes column 0. A capital 'I' uses
    // columns 1 to 3 of its five, so it is stored 5 wide: three columns of shape and two blank
    // ones. Pixels are stored as 0 or 1, not as colours.
    FntGlyph g;
    int first = 0, end = 0;
    GlyphSpan(rows, count, width, &first, &end);
    if (end == 0) {
        // A blank such as the space has no columns to measure, so the caller's width applies and
        // the glyph is left without rows.
        g.width = static_cast<uint8_t>(blankWidth);
        return g;
    }
    g.width = static_cast<uint8_t>(end - first + 2);
    g.top = static_cast<uint8_t>(top);
    for (int r = 0; r < count; r++) {
        Bytes row(g.width, 0);
        for (int x = first; x < end; x++) row[x - first] = (rows[r] >> (width - 1 - x)) & 1;
        g.rows.push_back(row);
    }
    return g;
}

Bytes FontLarge(uint8_t height, int top)
{
    // The glyph's index is its character code, so the list has 128 slots and the codes 0 to 31 and
    // 127 keep an empty default glyph. The seven rows start at `top` and must fit the height: 0 +
    // 7 in 8 for one font, 1 + 7 in 10 for the other.
    std::vector<FntGlyph> glyphs(128);
    for (int c = 32; c < 127; c++) glyphs[c] = MakeGlyph(Glyph5x7(static_cast<unsigned char>(c)), 7, 5, top, 4);
    return Fnt_Write(height, glyphs);
}

Bytes FontSmall()
{
    std::vector<FntGlyph> glyphs(128);
    for (int c = 32; c < 127; c++) {
        // Small letters have no shapes of their own and borrow the capitals: 'a' (97) looks up 65,
        // 'A'.
        int upper = c >= 'a' && c <= 'z' ? c - 32 : c;
        const SmallGlyph *found = nullptr;
        for (const SmallGlyph &g : s_glyphs3x5) {
            if (g.c == upper) found = &g;
        }
        // A character without an entry in the table, such as the space or '{', becomes a blank
        // four pixels wide.
        if (found != nullptr) glyphs[c] = MakeGlyph(found->rows, 5, 3, 0, 4);
        else glyphs[c].width = 4;
    }
    return Fnt_Write(6, glyphs);
}

// Pixel buffers of any width.
struct Canvas {
    int width, height;
    // One byte a pixel, row after row without padding, so pixel (x, y) is at y * width + x and the
    // whole buffer can be handed on as a finished picture.
    Bytes pixels;
    Canvas(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // The one place where shapes are clipped. rect, frame and disc draw through it, so they may
    // reach over any edge, negative coordinates included.
    void put(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
    void rect(int x, int y, int w, int h, uint8_t c)
    {
        for (int j = y; j < y + h; j++) {
            for (int i = x; i < x + w; i++) put(i, j, c);
        }
    }
    // The border is one pixel thick and lies inside the w by h box; its last column is x + w - 1.
    // The inside is left as it was, so a frame can go over a filled rectangle.
    void frame(int x, int y, int w, int h, uint8_t c)
    {
        rect(x, y, w, 1, c);
        rect(x, y + h - 1, w, 1, c);
        rect(x, y, 1, h, c);
        rect(x + w - 1, y, 1, h, c);
    }
    // The centre pixel comes on top of the radius on both sides, so a disc of radius 2 is five
    // pixels across.
    void disc(int cx, int cy, int r, uint8_t c)
    {
        for (int j = -r; j <= r; j++) {
            for (int i = -r; i <= r; i++) {
                if (i * i + j * j <= r * r) put(cx + i, cy + j, c);
            }
        }
    }
    // Text doesn't go through put(); SampleArt_DrawText does its own clipping on the same buffer.
    void text(int x, int y, const std::string &s, uint8_t ink)
    {
        SampleArt_DrawText(&pixels, width, x, y, s, ink);
    }
};

// Must add up the same steps as SampleArt_DrawText, or centred labels shift: 3 for a blank,
// otherwise the used columns plus one. The gap after the last letter is included, so "No" measures
// 6 + 6 = 12 although its last pixel column is the eleventh.
int TextWidth(const std::string &s)
{
    int w = 0;
    for (unsigned char c : s) {
        int first = 0, end = 0;
        GlyphSpan(Glyph5x7(c), 7, 5, &first, &end);
        w += end == 0 ? 3 : end - first + 1;
    }
    return w;
}

SpriteImage Image(const Canvas &c, bool packed = true)
{
    SpriteImage image;
    image.width = static_cast<uint16_t>(c.width);
    // The row count has eight bits, so a canvas turned into a sprite can be at most 255 pixels
    // high.
    image.rows = static_cast<uint8_t>(c.height);
    image.pixels = c.pixels;
    image.packed = packed;
    return image;
}

// Short labels for portraits: the first letters of the words of the name.
std::string Initials(const char *name)
{
    // Spaces and dashes separate words: "Const Yard" gives "CY". A name of one word gets its
    // second letter too, so "Tank" gives "Ta", and the result is cut to three letters. A null name
    // skips the loop and leaves the result empty, so name[1] is not read either.
    std::string out;
    bool start = true;
    for (const char *p = name; p != nullptr && *p != '\0'; p++) {
        if (*p == ' ' || *p == '-') {
            start = true;
            continue;
        }
        if (start) out += *p;
        start = false;
    }
    if (out.size() == 1 && name[1] != '\0') out += name[1];
    return out.substr(0, 3);
}

SpriteImage Portrait(const char *name, bool structure)
{
    Canvas c(32, 24, INK_SLATE);
    c.frame(0, 0, 32, 24, INK_GREY);
    if (structure) {
        c.rect(5, 7, 22, 13, HOUSE_MID);
        c.frame(5, 7, 22, 13, HOUSE_DARK);
    } else {
        c.disc(16, 14, 7, HOUSE_MID);
    }
    std::string label = Initials(name);
    // For a label 12 wide the text starts at (32 - 12) / 2 + 1 = 11. The added pixel allows for
    // the blank column that TextWidth counts at the end.
    c.text((32 - TextWidth(label)) / 2 + 1, 2, label, INK_WHITE);
    return Image(c);
}

SpriteImage UnitShape(int variant)
{
    // The small mark moves through a grid of four by four places inside the block, two pixels a
    // step, so the look repeats after 16 variants. Variant 6 has column 2 and row 1, which puts
    // its mark at (8, 6).
    Canvas c(16, 16);
    c.rect(3, 3, 10, 10, HOUSE_MID);
    c.frame(3, 3, 10, 10, HOUSE_DARK);
    // A mark that shows which of the frames is drawn.
    c.rect(4 + (variant % 4) * 2, 4 + ((variant / 4) % 4) * 2, 2, 2, HOUSE_LIGHT);
    return Image(c);
}

// Kind 0 is the pointer and kind 6 the four corner marks; the others share one cross.
SpriteImage Cursor(int kind)
{
    Canvas c(16, 16);
    if (kind == 0) {
        for (int y = 0; y < 11; y++) {
            // The pointer is a triangle: row y is y + 1 pixels long until the limit of eight, and
            // it has eleven rows.
            for (int x = 0; x <= y && x < 8; x++) c.put(x, y, x == 0 || x == y || y == 10 ? INK_BLACK : INK_WHITE);
        }
    } else if (kind == 6) {
        // Selection corners.
        for (int d = 0; d < 4; d++) {
            // Each corner gets two arms of four pixels. Column and row 15 are the far edge of the
            // 16 by 16 canvas.
            c.put(d, 0, INK_WHITE), c.put(0, d, INK_WHITE), c.put(15 - d, 0, INK_WHITE), c.put(15, d, INK_WHITE);
            c.put(d, 15, INK_WHITE), c.put(0, 15 - d, INK_WHITE), c.put(15 - d, 15, INK_WHITE), c.put(15, 15 - d, INK_WHITE);
        }
    } else {
        c.rect(7, 1, 2, 14, INK_WHITE);
        c.rect(1, 7, 14, 2, INK_WHITE);
        c.frame(5, 5, 6, 6, INK_BLACK);
    }
    return Image(c);
}

SpriteImage Digit(int d)
{
    // Colour 1 fills the cell, as it does in the plain plates at 12 and 13. The 5 by 7 digit
    // starts at (2, 1), so it stays inside the 8 by 9 picture with a row free above and below.
    Canvas c(8, 9, 1);
    c.text(2, 1, std::string(1, static_cast<char>('0' + d)), INK_WHITE);
    return Image(c);
}

SpriteImage Plain(int w, int h, uint8_t fill, uint8_t border)
{
    Canvas c(w, h, fill);
    c.frame(0, 0, w, h, border);
    return Image(c);
}

// The strategic map: nine regions in three rows of three over the map area
// (304 by 120).
constexpr int REGION_COLUMNS = 3, REGION_ROWS = 3;
// Integer division gives 101 by 40. Three columns cover 303 of the 304 pixels, so the last column
// of the map area belongs to no region. The region files written for the sample set place their
// pieces in steps of 101 and 40 too, so a change here has to be made there as well.
constexpr int REGION_W = 304 / REGION_COLUMNS, REGION_H = 120 / REGION_ROWS;

SpriteImage RegionPieceImage()
{
    Canvas c(REGION_W, REGION_H, HOUSE_MID);
    c.frame(0, 0, REGION_W, REGION_H, HOUSE_DARK);
    c.frame(1, 1, REGION_W - 2, REGION_H - 2, HOUSE_LIGHT);
    return Image(c);
}

SpriteImage Arrow(int n)
{
    Canvas c(16, 16);
    // The head: row y is 2 * y wide and centred on column 8, so row 0 draws nothing and row 7 runs
    // from 1 to 14. Its rows cycle through the colours 251 to 254, while the shaft below takes one
    // of the four, chosen by n.
    for (int y = 0; y < 8; y++) c.rect(8 - y, y, 2 * y, 1, 251 + (y % 4));
    c.rect(5, 8, 6, 7, 251 + (n % 4));
    return Image(c);
}

SpriteImage CreditPicture(int n)
{
    Canvas c(48, 32, INK_SLATE);
    c.frame(0, 0, 48, 32, INK_GREY);
    // The radius runs from 6 to 10 and the colour through the first shade of three house bands.
    // Picture 4 has radius 10 and colour 160.
    c.disc(24, 16, 6 + n % 5, static_cast<uint8_t>(144 + 16 * (n % 3)));
    return Image(c);
}

Bytes Shp(const std::vector<SpriteImage> &images, size_t first, size_t count)
{
    // Copies the images from `first` up to, but not including, first + count. The range must lie
    // inside the list, as nothing checks it here.
    std::vector<SpriteImage> part(images.begin() + static_cast<long>(first), images.begin() + static_cast<long>(first + count));
    return Shp_Write(part);
}

// 16 by 16 tile pictures in 4-bit values through colour rows (RPAL).
struct TileSet {
    // tiles and rowOfTile run in step, one entry a tile, so tiles should be added through add().
    // The value it returns is the tile's number, which goes into the icon groups. The order of the
    // add() calls therefore decides the numbering.
    std::vector<Bytes> tiles;
    Bytes rowOfTile;
    // Colour rows that rowOfTile refers to by index; several tiles may share one.
    std::vector<Bytes> rows;
    uint16_t add(const Bytes &pixels, uint8_t row)
    {
        tiles.push_back(pixels);
        rowOfTile.push_back(row);
        return static_cast<uint16_t>(tiles.size() - 1);
    }
};

Bytes TilePattern(uint8_t a, uint8_t b, int seed)
{
    // Strews b over a field of a, on the pixels whose mixed index is divisible by 11. There is no
    // random source, so a seed gives the same tile on every run. With seed 0 the first pixel is b;
    // with seed 1 it computes 13, which leaves 2, and stays a.
    Bytes t(256, a);
    for (int i = 0; i < 256; i++) {
        if (((i * 7 + seed * 13) ^ (i >> 4) * 5) % 11 == 0) t[i] = b;
    }
    return t;
}

}  // namespace

void SampleArt_DrawText(Bytes *pixels, int width, int x, int y, const std::string &text, uint8_t ink)
{
    // The height isn't passed in but follows from the buffer's size, so `width` must be the
    // buffer's true row length and not zero.
    const int height = static_cast<int>(pixels->size()) / width;
    for (unsigned char ch : text) {
        const uint8_t *rows = Glyph5x7(ch);
        int first = 0, end = 0;
        GlyphSpan(rows, 7, 5, &first, &end);
        if (end == 0) {
            x += 3;
            continue;
        }
        for (int r = 0; r < 7; r++) {
            for (int c = first; c < end; c++) {
                int px = x + c - first, py = y + r;
                // Writes the ink where the glyph has a pixel and leaves the background alone
                // elsewhere. Each pixel is tested against the buffer, so text that runs over an
                // edge is cut there and does not continue on the next row.
                if ((rows[r] >> (4 - c)) & 1 && px >= 0 && px < width && py >= 0 && py < height) {
                    (*pixels)[static_cast<size_t>(py) * width + px] = ink;
                }
            }
        }
        // The pen moves by the used columns plus one; TextWidth has to follow any change to this.
        x += end - first + 1;
    }
}

Bytes SampleArt_Palette()
{
    Bytes p(768, 0);
    // Components have six bits, 0 to 63, and are clamped before they are stored as three bytes an
    // entry.
    auto set = [&](int i, int r, int g, int b) {
        p[3 * i] = static_cast<uint8_t>(std::clamp(r, 0, 63));
        p[3 * i + 1] = static_cast<uint8_t>(std::clamp(g, 0, 63));
        p[3 * i + 2] = static_cast<uint8_t>(std::clamp(b, 0, 63));
    };
    const int basic[16][3] = {{0, 0, 0},    {10, 10, 12}, {0, 32, 0},   {0, 32, 32},  {32, 0, 0},   {32, 0, 32},
                              {63, 52, 20}, {44, 44, 44}, {24, 24, 26}, {20, 20, 63}, {20, 63, 20}, {20, 63, 63},
                              {8, 10, 16},  {63, 20, 63}, {63, 63, 20}, {63, 63, 63}};
    for (int i = 0; i < 16; i++) set(i, basic[i][0], basic[i][1], basic[i][2]);
    auto ramp = [&](int first, int r0, int g0, int b0, int r1, int g1, int b1) {
        // k / 15 makes both end colours exact: k = 0 gives the first and k = 15 the last. In the
        // sand ramp, entry 88 has k = 8 and becomes (50, 43, 26).
        for (int k = 0; k < 16; k++) set(first + k, r0 + (r1 - r0) * k / 15, g0 + (g1 - g0) * k / 15, b0 + (b1 - b0) * k / 15);
    };
    ramp(16, 4, 4, 4, 60, 60, 60);      // greys
    ramp(32, 12, 8, 4, 44, 32, 20);     // earth
    ramp(48, 20, 8, 0, 63, 40, 8);      // orange
    ramp(64, 0, 12, 0, 24, 56, 24);     // green
    ramp(80, 40, 32, 16, 60, 54, 36);   // sand (88 the plain sand)
    ramp(96, 0, 4, 20, 28, 40, 63);     // blue
    ramp(112, 24, 16, 10, 63, 52, 40);  // tan (the status line and the hall of fame)
    ramp(128, 12, 4, 16, 48, 36, 56);   // violet
    // Six house bands: shades 0..6 in the house's colour, 7..15 spare greys
    // (the fifth band's spare entries are the spice colours).
    const int house[6][3] = {{20, 36, 63}, {24, 60, 24}, {63, 24, 20}, {63, 56, 16}, {48, 24, 60}, {40, 44, 44}};
    for (int h = 0; h < 6; h++) {
        int base = 144 + 16 * h;
        // Each shade takes a tenth off the full colour, down to 40 percent at k = 6. Shade 5 of
        // the first band is (10, 18, 31). The bands lie 16 apart, so adding 16 to an index gives
        // the same shade of the next house.
        for (int k = 0; k < 7; k++) set(base + k, house[h][0] * (10 - k) / 10, house[h][1] * (10 - k) / 10, house[h][2] * (10 - k) / 10);
        for (int k = 7; k < 16; k++) {
            int v = 10 + (k - 7) * 5;
            // Band 4 starts at 208, so its spare entries are 215 to 223, from (50, 24, 4) upward.
            // The spice and bloom tiles name 215, 217, 218 and 220 directly.
            if (h == 4) set(base + k, 50 + (k - 7), 24 + (k - 7) * 2, 4);
            else set(base + k, v, v, v + 2);
        }
    }
    // This ramp fills 240 to 255, so white has to be set after it or entry 255 would end up cyan.
    ramp(240, 4, 20, 24, 40, 60, 63);   // cyan; 251..254 are the strategic map's arrows
    set(255, 63, 63, 63);
    return p;
}

Bytes SampleArt_Screen(uint8_t background, uint8_t ink, const std::string &caption)
{
    Canvas c(SCREEN_W, SCREEN_H, background);
    c.frame(4, 4, SCREEN_W - 8, SCREEN_H - 8, INK_GREY);
    // Centres the caption on the screen's width; an empty caption leaves just the frame.
    if (!caption.empty()) c.text((SCREEN_W - TextWidth(caption)) / 2, 14, caption, ink);
    return c.pixels;
}

void SampleArt_AddFonts(SampleSet *set)
{
    SampleData_Add(set, "new8p.fnt", FontLarge(8, 0));
    SampleData_Add(set, "new6p.fnt", FontSmall());
    SampleData_Add(set, "INTRO.FNT", FontLarge(10, 1));
}

void SampleArt_AddSprites(SampleSet *set)
{
    // 525 is the end of the last range filled below: the credit pictures start at 514 and there
    // are 11 of them.
    constexpr size_t TOTAL = 525;
    std::vector<SpriteImage> images(TOTAL);
    // The vector is indexed by sprite number. Every slot first gets a unit shape, so none is left
    // without a picture, and the steps below replace ranges of it. Where ranges meet, the later
    // step wins. At the end the table is cut into the files.
    for (size_t id = 0; id < TOTAL; id++) images[id] = UnitShape(static_cast<int>(id));
    for (int id = 0; id <= 6; id++) images[id] = Cursor(id);
    // The game screen's top bar: the advisor and options buttons (normal,
    // pressed) and the house plate drawn beside them.
    for (int pressed = 0; pressed < 2; pressed++) {
        for (int b = 0; b < 2; b++) {
            const char *label = b == 0 ? "Advisor" : "Options";
            Canvas c(78, 15, pressed ? INK_DARK : INK_GREY);
            c.frame(0, 0, 78, 15, pressed ? INK_GREY : INK_WHITE);
            c.text((78 - TextWidth(label)) / 2, 4, label, pressed ? INK_GREY : INK_BLACK);
            // Normal and pressed pictures alternate: 7 and 8 for the advisor's button, 9 and 10
            // for the options.
            images[7 + 2 * b + pressed] = Image(c);
        }
    }
    images[11] = Plain(48, 16, HOUSE_MID, HOUSE_DARK);
    images[12] = Plain(64, 9, 1, 1);
    images[13] = Plain(8, 9, 1, 1);
    for (int d = 0; d < 10; d++) images[14 + d] = Digit(d);
    for (const UnitTypeInfo &u : g_unitTypeInfo) {
        // Number 0 and numbers beyond the table are passed over: the first would replace the
        // pointer, the others would write outside the vector.
        if (u.o.iconSpriteId != 0 && u.o.iconSpriteId < TOTAL) images[u.o.iconSpriteId] = Portrait(u.o.name, false);
    }
    for (const StructureTypeInfo &s : g_structureTypeInfo) {
        if (s.o.iconSpriteId != 0 && s.o.iconSpriteId < TOTAL) images[s.o.iconSpriteId] = Portrait(s.o.name, true);
    }
    // The advisors' faces, 15 sprites a house from 387: eyes, mouth, the
    // frame round the animation, and a blinking light.
    for (int h = 0; h < 6; h++) {
        // Within a house's 15 sprites, 0 to 4 are the eyes, 5 to 9 the mouth, 10 the plate and 11
        // to 14 the light. The sixth house ends at 387 + 89 = 476, right before the region pieces
        // at 477.
        const int base = 387 + 15 * h;
        for (int k = 0; k < 5; k++) {
            // Colour 86 is also the colour of the face that SampleArt_AddPictures draws in the
            // advisor rooms, so the box around the eyes or mouth doesn't show against it.
            Canvas eyes(24, 8, 86);
            // The eyes are 4, 3, 2, 4 and 3 pixels high for k = 0 to 4, which looks like a blink.
            eyes.rect(3, 2, 6, 4 - (k % 3), INK_BLACK);
            eyes.rect(15, 2, 6, 4 - (k % 3), INK_BLACK);
            images[base + k] = Image(eyes);
            Canvas mouth(24, 8, 86);
            // The mouth opens from 1 pixel to 5 and moves up by k / 2, so it grows about its
            // middle: at k = 4 it covers rows 1 to 5 of the eight.
            mouth.rect(4, 3 - k / 2, 16, 1 + k, INK_BLACK);
            images[base + 5 + k] = Image(mouth);
        }
        // A small plate: the rooms' pictures frame the animation themselves.
        images[base + 10] = Plain(16, 4, INK_GREY, INK_DARK);
        for (int k = 0; k < 4; k++) {
            Canvas light(8, 8, INK_DARK);
            // With k = 0 the disc has the background's colour, so the light is off; the other
            // three frames use the colours 11 to 13.
            light.disc(4, 4, 2, static_cast<uint8_t>(k == 0 ? INK_DARK : 10 + k));
            images[base + 11 + k] = Image(light);
        }
    }
    // The factory window's buttons, each a normal and a pressed picture.
    static const struct {
        int id, width;
        const char *label;
    } buttons[] = {
        {355, 48, "Up"}, {357, 48, "Down"}, {359, 88, "Upgrade"}, {361, 120, "Send order"}, {363, 120, "Build it"},
        {365, 120, "Resume game"}, {367, 40, "More"}, {369, 40, "Less"}, {371, 88, "Invoice"},
        {373, 64, "Yes"}, {375, 64, "No"},
    };
    for (const auto &b : buttons) {
        for (int pressed = 0; pressed < 2; pressed++) {
            Canvas c(b.width, 16, pressed ? INK_DARK : INK_GREY);
            c.frame(0, 0, b.width, 16, pressed ? INK_GREY : INK_WHITE);
            c.text((b.width - TextWidth(b.label)) / 2, 4, b.label, pressed ? INK_GREY : INK_BLACK);
            // The ids in the list are two apart, leaving id + 1 for the pressed picture.
            images[b.id + pressed] = Image(c);
        }
    }
    // The three ranges follow on from each other: pieces 477 to 504, arrows 505 to 513, credits
    // 514 to 524. The calls that cut them into files at the end of this method repeat these starts
    // and counts.
    for (int r = 0; r < 28; r++) images[477 + r] = RegionPieceImage();
    for (int a = 0; a < 9; a++) images[505 + a] = Arrow(a);
    for (int n = 0; n < 11; n++) images[514 + n] = CreditPicture(n);

    // The sets in load order with their number of slots.
    static const struct {
        const char *name;
        size_t count;
    } sets[] = {
        {"MOUSE.SHP", 7},    {"BTTN.ENG", 5},     {"SHAPES.SHP", 100}, {"UNITS2.SHP", 80},  {"UNITS1.SHP", 80},
        {"UNITS.SHP", 100},  {"KAVEX.ENG", 7},    {"ORAVIN.ENG", 8},   {"ORVSHPH.SHP", 15}, {"ORVSHPA.SHP", 15},
        {"ORVSHPO.SHP", 15}, {"ORVSHPM.SHP", 15},
    };
    // `at` is the sprite number where the next file begins, so the order and the counts of the
    // list must match the numbers used above. The first eight counts add up to 387, where the
    // advisors' faces start. After the last set and its two skipped copies `at` is 477, the first
    // region piece.
    size_t at = 0;
    for (const auto &s : sets) {
        SampleData_Add(set, s.name, Shp(images, at, s.count));
        at += s.count;
        // The last set is loaded three times in a row: the three advisors
        // that share it get the first copy's faces.
        if (std::string(s.name) == "ORVSHPM.SHP") at += 2 * s.count;
    }
    SampleData_Add(set, "PIECES.SHP", Shp(images, 477, 28));
    SampleData_Add(set, "ARROWS.SHP", Shp(images, 505, 9));
    for (int n = 0; n < 11; n++) SampleData_Add(set, "CREDIT" + std::to_string(n + 1) + ".SHP", Shp(images, 514 + n, 1));
}

void SampleArt_AddTiles(SampleSet *set)
{
    // Tiles are numbered in the order they are added, and the groups built below hold these
    // numbers. Blank, craters, marks and tracks take 0 to 38, fog 39 to 55, walls 56 to 131,
    // concrete 132 to 134, landscape 135 to 215, bloom 216 and 217, and structures 218 to 379.
    // Adding a tile early moves everything after it.
    TileSet t;
    // Colour rows: 0 black, 1 sand, 2 rock, 3 dunes, 4 mountain, 5 spice,
    // 6 thick spice, 7 house (transparent), 8 fog, 9 concrete, 10 wall,
    // 11 craters and marks (transparent), 12 bloom.
    auto row = [](std::initializer_list<uint8_t> c) {
        // A row always has 16 entries; the ones not given are 0.
        Bytes r(c);
        r.resize(16, 0);
        return r;
    };
    // The position in this list is the row number passed to add(), so new rows belong at the end.
    // The landscape loop appends its own after these thirteen, from row 13 on.
    t.rows = {row({0, 0}),           row({84, 88, 92, 90}),  row({20, 24, 28, 30}),  row({86, 90, 94, 82}),
              row({34, 38, 42, 12}), row({88, 215, 217, 84}), row({215, 217, 220, 48}), row({0, 0x90, 0x92, 0x95, 8, 7, 15}),
              row({0, 1, 8, 0}),     row({26, 22, 30, 24}),  row({36, 40, 44, 32}),  row({0, 1, 8, 36}),
              row({88, 218, 15, 84})};
    const Bytes blank(256, 0);
    t.add(blank, 0);   // 0
    // Overlays below 128: craters, marks, tracks, fog.
    auto overlay = [&](int kind) {
        Bytes p(256, 0);
        Canvas c(16, 16);
        // Kinds 0 to 2 are discs of radius 2 to 4; kind 3 is a strip four pixels wide from top to
        // bottom, used for the tracks. They are drawn with value 1, which is looked up in row 11.
        if (kind < 3) c.disc(8, 8, 2 + kind, 1);
        else c.rect(6, 0, 4, 16, 1);
        for (size_t i = 0; i < 256; i++) p[i] = c.pixels[i];
        return t.add(p, 11);
    };
    std::vector<std::vector<uint16_t>> groups(29);
    groups[0] = {overlay(0)};
    for (int i = 0; i < 11; i++) groups[1].push_back(overlay(1));
    for (int i = 0; i < 11; i++) groups[2].push_back(overlay(2));
    for (int i = 0; i < 6; i++) groups[3].push_back(overlay(0));
    groups[4] = {overlay(0)};
    for (int i = 0; i < 8; i++) groups[5].push_back(overlay(3));
    // Fog: the 15 partial tiles veil the sides their number names, then the
    // whole veil.
    for (int k = 0; k < 17; k++) {
        Bytes p(256, 0);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                // The bits of k + 1 stand for north, east, south and west, each veiling a strip
                // four pixels deep. k = 2 gives 3, so its north and east sides are veiled; k = 14
                // gives 15, all four. From k = 15 on the entire tile is covered.
                bool v = k >= 15 || ((k + 1) & 1 && y < 4) || ((k + 1) & 2 && x >= 12) || ((k + 1) & 4 && y >= 12) || ((k + 1) & 8 && x < 4);
                // Up to k = 15 the veil is a chequerboard that lets every other pixel through; the
                // tile added for k = 16 is solid.
                if (v) p[y * 16 + x] = (x + y) % 2 == 0 || k == 16 ? 1 : 0;
            }
        }
        groups[7].push_back(t.add(k == 16 ? Bytes(256, 1) : p, 8));
    }
    // Walls: the base (a remnant overlay) and the wall pieces above it.
    groups[6] = {t.add(TilePattern(1, 2, 1), 10)};
    for (int i = 0; i < 75; i++) t.add(TilePattern(2, 3, i), 10);
    // Concrete, landscape, bloom.
    for (int i = 0; i < 3; i++) groups[8].push_back(t.add(TilePattern(0, 1, i), 9));
    // Landscape: five blocks of 16, each a pure tile of the block's ground
    // and 15 tiles of the next ground reaching toward the sides its number
    // names (bit 0 north, 1 east, 2 south, 3 west), over the block's ground.
    static const uint8_t groundColours[6][2] = {{88, 84}, {24, 20}, {92, 86}, {38, 34}, {215, 218}, {220, 48}};
    static const uint8_t blockGround[5][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};   // under, over
    for (int e = 0; e < 81; e++) {
        // Entry 80 would fall into a sixth block, so it is held in block 4 with mask 0. Entry 19
        // is block 1 with mask 3: ground 2 lies over the north and east halves of ground 1.
        const int block = std::min(e / 16, 4), mask = e % 16;
        const bool pure = mask == 0 || e == 80;
        const uint8_t *under = groundColours[blockGround[block][0]];
        const uint8_t *over = groundColours[blockGround[block][1]];
        // A pure tile is drawn with the lower ground's values alone. Entry 80 therefore takes the
        // upper colours as its lower ones, and so shows the sixth ground, which has no block of
        // its own.
        if (e == 80) under = over;
        Bytes colours = {under[0], under[1], over[0], over[1]};
        colours.resize(16, 0);
        // Every landscape tile gets a colour row of its own. The number is read before the push,
        // when the size is still the index the new row will have. The last one is 93, well within
        // eight bits.
        uint8_t row = static_cast<uint8_t>(t.rows.size());
        t.rows.push_back(colours);
        Bytes p(256);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                // Besides the halves named by the mask, a mixed tile has the upper ground in its
                // middle 8 by 8 pixels, so the halves are joined even when they lie opposite each
                // other.
                bool top = !pure && ((mask & 1 && y < 8) || (mask & 2 && x >= 8) || (mask & 4 && y >= 8) || (mask & 8 && x < 8) ||
                                     (x >= 4 && x < 12 && y >= 4 && y < 12));
                // About one pixel in seven takes the second shade, and e shifts the pattern so
                // that neighbouring entries differ.
                int shade = ((x * 5 + y * 3 + e) % 7 == 0) ? 1 : 0;
                // The values index the four colours above: 0 and 1 are the lower ground's two
                // shades, 2 and 3 the upper one's.
                p[y * 16 + x] = static_cast<uint8_t>((top ? 2 : 0) + shade);
            }
        }
        groups[9].push_back(t.add(p, row));
    }
    // Tests the last fog tile and the wall base, the highest numbers among the overlays; here they
    // are 55 and 56. The message doesn't stop the set from being written.
    if (groups[7].back() >= 128 || groups[6][0] >= 128) std::fprintf(stderr, "sample tiles: the overlays do not fit\n");
    // The scenarios' rock cells are written as this base plus 16, so this method has to run before
    // SampleData_Scenario is called. SampleData_Write keeps that order.
    g_sampleTerrainBase = groups[9][0];
    // A braced list is evaluated from left to right, so the first bloom tile gets the lower
    // number.
    groups[10] = {t.add(TilePattern(1, 2, 3), 12), t.add(TilePattern(2, 1, 4), 12)};
    // Structures: each group's entries repeat its footprint's tiles, each a
    // plain block in house colours with a dark edge.
    for (int g = 11; g <= 28; g++) {
        std::vector<uint16_t> tiles;
        for (int i = 0; i < 9; i++) {
            // Value 2 is the field, 1 the light top and left edge, 3 the dark right and bottom
            // edge and 5 the flecks, all looked up in row 7. The group number shifts the flecks,
            // while the nine tiles within a group look alike.
            Bytes p(256, 2);
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 16; x++) {
                    if (x == 0 || y == 0) p[y * 16 + x] = 1;
                    else if (x == 15 || y == 15) p[y * 16 + x] = 3;
                    else if ((x / 4 + y / 4 + g) % 5 == 0) p[y * 16 + x] = 5;
                }
            }
            tiles.push_back(t.add(p, 7));
        }
        // 72 entries are eight rounds of the nine tiles: entry 13 uses tile 4.
        for (int e = 0; e < 72; e++) groups[g].push_back(tiles[e % 9]);
    }
    // With the counts above the set holds 380 tiles, so 132 more would fit. As with the overlays,
    // exceeding the limit is reported but not stopped.
    if (t.tiles.size() > 512) std::fprintf(stderr, "sample tiles: %zu tiles are more than 512\n", t.tiles.size());
    // Structure tiles are drawn opaque: their row's entry 0 is a colour.
    t.rows[7][0] = 8;
    SampleData_Add(set, "ICON.ICN", Icn_Write(2, 2, t.tiles, t.rowOfTile, t.rows));
    SampleData_Add(set, "ICON.MAP", IconMap_Write(groups));
}

// Which landscape entries are which kind (the map's own table), so that
// each tile looks like what the game takes it for.
const uint8_t g_sampleTerrainBySprite[81] = {
    0, 1, 1, 1, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    9,
};

void SampleArt_AddPictures(SampleSet *set)
{
    const Bytes palette = SampleArt_Palette();
    // Packs the pixels with compression 4. Without a palette an empty one is passed, so pictures
    // made with `false` bring no colours of their own.
    auto picture = [&](const std::string &name, const Bytes &pixels, bool withPalette = true) {
        SampleData_Add(set, name, Cps_Write(pixels, 4, withPalette ? palette : Bytes{}));
    };
    picture("TITLE.ENG", SampleArt_Screen(INK_SLATE, INK_GOLD, "A SAMPLE WORLD"), false);
    picture("AND.ENG", SampleArt_Screen(INK_BLACK, INK_WHITE, "made of plain shapes"));
    picture("PELLIX.CPS", SampleArt_Screen(INK_BLACK, INK_GOLD, "Sample Data Set"));
    picture("FAME.CPS", SampleArt_Screen(116, INK_GOLD, ""));
    picture("KAVEX.CPS", SampleArt_Screen(INK_SLATE, INK_WHITE, ""), false);
    picture("BIGPLAN.CPS", SampleArt_Screen(INK_BLACK, INK_WHITE, ""));
    picture("MAPPLAN.CPS", SampleArt_Screen(INK_BLACK, 145, ""));
    // The house choice: the emblems of houses 1, 2 and 0 from left to right
    // where the screen's buttons lie (96 by 104 from y 56).
    {
        Canvas c(SCREEN_W, SCREEN_H, INK_SLATE);
        c.frame(4, 4, SCREEN_W - 8, SCREEN_H - 8, INK_GREY);
        c.text(112, 24, "Choose your side", INK_WHITE);
        static const int order[3] = {1, 2, 0};
        static const char *const names[3] = {"Brevanoth", "Caldaris", "Vinta"};
        for (int i = 0; i < 3; i++) {
            // i is the place from the left and h the house standing there. House 1 starts at x =
            // 16, house 2 at 112 and house 0 at 208. Colour and name go by h; using i for them
            // would put the wrong name under an emblem.
            const int x = 16 + 96 * i, h = order[i];
            c.frame(x + 4, 60, 88, 96, INK_GREY);
            c.disc(x + 48, 100, 30, static_cast<uint8_t>(146 + 16 * h));
            c.text(x + 48 - TextWidth(names[h]) / 2, 140, names[h], INK_WHITE);
        }
        picture("HERALD.ENG", c.pixels, false);
    }

    // The game screen: the map area left, the sidebar right, the bar on top.
    {
        Canvas c(SCREEN_W, SCREEN_H, INK_DARK);
        c.rect(0, 0, SCREEN_W, 40, 20);
        c.frame(0, 0, SCREEN_W, 40, INK_GREY);
        c.rect(0, 40, 240, 160, INK_BLACK);
        c.rect(240, 40, 80, 160, 22);
        c.frame(240, 40, 80, 160, INK_GREY);
        // A 64 by 64 square that ends exactly at the screen's lower right corner. It is drawn
        // after the sidebar's frame and covers that part of it.
        c.rect(256, 136, 64, 64, INK_BLACK);
        picture("SCREEN.CPS", c.pixels, false);
    }
    // House choice answers: the question block and a name strip per house.
    {
        Canvas c(SCREEN_W, SCREEN_H, INK_SLATE);
        c.text(8, 8, "Lead this house?", INK_WHITE);
        for (int h = 0; h < 3; h++) {
            static const char *const names[3] = {"Brevanoth", "Caldaris", "Vinta"};
            // The strips are 24 high and follow each other without a gap from y = 24; the third
            // runs from 72 to 95 in colour 178.
            c.rect(0, 24 + 24 * h, 104, 24, static_cast<uint8_t>(146 + 16 * h));
            c.text(8, 32 + 24 * h, names[h], INK_WHITE);
        }
        picture("MISC.ENG", c.pixels);
    }
    // Advisor rooms, one per house letter: a face under the places where
    // the advisor screen draws its eyes and mouth (24 by 8 each), and a
    // frame round the animation window (128, 48, 184 by 112).
    static const struct {
        char letter;
        int eyesX, eyesY;
    } advisors[] = {{'H', 32, 88}, {'A', 40, 80}, {'O', 16, 80}, {'M', 64, 80}};
    for (const auto &a : advisors) {
        Canvas c(SCREEN_W, SCREEN_H, INK_SLATE);
        c.rect(a.eyesX - 8, a.eyesY + 30, 40, 60, 22);
        // The eyes are 24 wide, so adding 12 centres the face beneath them. It is drawn after the
        // body and covers the overlapping part.
        c.disc(a.eyesX + 12, a.eyesY + 10, 24, 86);
        c.rect(a.eyesX - 10, a.eyesY - 16, 44, 8, 34);
        // The window's columns are 128 to 311. This frame stands at 126 and 313, one pixel clear
        // of it, and the darker one lies directly around this frame.
        c.frame(126, 46, 188, 116, INK_GREY);
        c.frame(125, 45, 190, 118, INK_DARK);
        picture(std::string("ORAVIN") + a.letter + ".CPS", c.pixels);
    }
    // Strategic map: the frame, the planet, the map and the regions.
    {
        Canvas c(SCREEN_W, SCREEN_H, INK_SLATE);
        c.text(100, 8, "Choose the next region", INK_GOLD);
        c.rect(8, 24, 304, 120, 12);
        picture("MAPMACH.CPS", c.pixels);
        Canvas planet(SCREEN_W, SCREEN_H, INK_BLACK);
        planet.disc(160, 84, 50, 88);
        picture("PLANET.CPS", planet.pixels);
        Canvas map(SCREEN_W, SCREEN_H, INK_BLACK);
        map.rect(8, 24, 304, 120, 86);
        picture("TOLMMAP.CPS", map.pixels);
        Canvas regions(SCREEN_W, SCREEN_H, INK_BLACK);
        // The rectangles are collected in the loop that draws the regions, so the visible borders
        // and the clickable areas agree.
        std::vector<RegionRect> rects;
        for (int r = 0; r < REGION_COLUMNS * REGION_ROWS; r++) {
            int x = 8 + (r % REGION_COLUMNS) * REGION_W, y = 24 + (r / REGION_COLUMNS) * REGION_H;
            regions.rect(x, y, REGION_W, REGION_H, 84);
            regions.frame(x, y, REGION_W, REGION_H, 34);
            // The click map counts from the map area's corner, so the display offset (8, 24) is
            // taken off again. For r = 4 the region is drawn at (109, 64) and recorded as region 5
            // at (101, 40). Numbers start at 1 because 0 marks cells without a region.
            rects.push_back({static_cast<uint8_t>(r + 1), x - 8, y - 24, REGION_W, REGION_H});
        }
        picture("TOLMRGN.CPS", regions.pixels);
        SampleData_Add(set, "RGNCLK.CPS", RegionClickMap_Picture(RegionClickMap_Build(rects)));
    }
}

void SampleArt_AddAnimations(SampleSet *set)
{
    // A few frames of a shape moving across a plain field.
    auto animation = [&](const std::string &name, int width, int height, uint8_t field, uint8_t shape) {
        WsaFixture f;
        f.width = static_cast<uint16_t>(width);
        f.height = static_cast<uint16_t>(height);
        for (int k = 0; k < 6; k++) {
            Canvas c(width, height, field);
            c.frame(0, 0, width, height, INK_GREY);
            // The centre goes from 12 to width - 12 in six frames: for a width of 184 it stands at
            // 12, 44, 76, 108, 140 and 172. The radius there is 112 / 6 = 18, so the first and
            // last frames reach over the edge and are clipped by Canvas.
            c.disc(12 + k * (width - 24) / 5, height / 2, std::min(width, height) / 6, shape);
            f.frames.push_back(c.pixels);
        }
        SampleData_Add(set, name, Wsa_Write(f));
    };
    static const char *const scenes[] = {
        "INTRO1", "INTRO2", "INTRO3", "INTRO4", "INTRO5", "INTRO6", "INTRO7a", "INTRO7b", "INTRO8a", "INTRO8b",
        "INTRO8c", "INTRO9", "INTRO10", "INTRO11", "EFINALA", "EFINALB", "MEANWHIL", "HFINALA", "HFINALB",
        "HFINALC", "OFINALA", "OFINALB", "OFINALC", "OFINALD", "AFINALA", "AFINALB",
    };
    for (const char *scene : scenes) animation(std::string(scene) + ".WSA", 184, 112, INK_SLATE, HOUSE_MID);
    animation("CORVANET.WSA", 320, 200, INK_BLACK, INK_GOLD);
    // The named palettes are copies of the one palette, so the drawing colours used here hold
    // under each of them.
    SampleData_Add(set, "CORVANET.PAL", SampleArt_Palette());
    SampleData_Add(set, "INTRO.PAL", SampleArt_Palette());
    SampleData_Add(set, "SORN.PAL", SampleArt_Palette());
    animation("STATIC.WSA", 96, 64, INK_DARK, INK_GREY);
    for (const char *emblem : {"FBREV.WSA", "FCADR.WSA", "FVINTA.WSA"}) animation(emblem, 184, 112, INK_SLATE, HOUSE_MID);
    // The advisor's pictures fill its animation window (184 by 112).
    for (const char *picture : {"HARVEST.WSA", "WIN1.WSA", "LOSTBILD.WSA", "WIN2.WSA", "LOSTVEHC.WSA"}) {
        animation(picture, 184, 112, 86, HOUSE_MID);
    }
    // The factory's pictures of every type.
    for (const UnitTypeInfo &u : g_unitTypeInfo) {
        // Types without an animation name are passed over. The pictures are 96 by 64, the size
        // also used for STATIC.WSA.
        if (u.o.wsaName != nullptr) animation(u.o.wsaName, 96, 64, INK_SLATE, HOUSE_MID);
    }
    for (const StructureTypeInfo &s : g_structureTypeInfo) {
        if (s.o.wsaName != nullptr) animation(s.o.wsaName, 96, 64, INK_SLATE, HOUSE_MID);
    }
}
