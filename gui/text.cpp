/*
 * Draws strings in the active font on the selected screen and breaks long ones into lines in
 * place. Formatted text passes through font and style selection and measuring to the plain drawer,
 * which handles line breaks, wrapping and screen edges and hands on the glyphs that fit. A shared
 * table turns 4-bit glyph pixels into screen colours: a style fills it, and a plain draw sets its
 * first two entries. The font and style last chosen by flags are remembered between calls.
 */
#include "gui/text.h"

#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Indexed by a glyph's pixel value; an entry of 0 leaves the screen pixel as it is.
static uint8_t s_glyphColours[16];
static uint16_t s_lastTextStyle = 0xFFFF;
static uint16_t s_lastTextFont = 0xFFFF;

void Text_SetGlyphColours(const uint8_t *colours, uint8_t first, uint8_t last)
{
    first &= 15;
    last &= 15;
    if (colours == nullptr || first > last) return;
    memcpy(s_glyphColours + first, colours, static_cast<size_t>(last - first + 1));
}

static void Text_DrawGlyph(const Font *font, const FontGlyph &g, int x, int y, uint8_t bg)
{
    // Nothing is clipped here: the caller has to make sure that the whole glyph box lies on the
    // screen.
    uint8_t *screen = GFX_GetScreenBuffer(-1);
    GFX_MarkDirty(-1, x, y, x + g.width, y + font->height);
    for (int row = 0; row < font->height; row++) {
        uint8_t *d = screen + (y + row) * SCREEN_WIDTH + x;
        int stored = row - g.top;
        // Rows above and below the stored lines have no pixel data and get just the background, if
        // there is one.
        if (stored < 0 || stored >= g.lines) {
            if (bg != 0) memset(d, bg, g.width);
            continue;
        }
        const uint8_t *p = g.pixels + stored * g.width;
        for (int k = 0; k < g.width; k++) {
            uint8_t colour = s_glyphColours[p[k] & 15];
            if (colour != 0) d[k] = colour;
        }
    }
}

void Text_DrawPlain(const char *text, int x, int y, uint8_t fg, uint8_t bg)
{
    const Font *font = g_activeFont;
    if (font == nullptr || text == nullptr || y > SCREEN_HEIGHT || x > SCREEN_WIDTH) return;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    s_glyphColours[0] = bg;
    s_glyphColours[1] = fg;
    const int startX = x;

    for (const uint8_t *p = reinterpret_cast<const uint8_t *>(text); *p != 0; p++) {
        uint8_t c = *p;
        if (c == 10 || c == 13) {
            // A run of line breaks moves down one line only.
            while (p[1] == 10 || p[1] == 13) p++;
            y += font->height;
            x = startX;
            if (p[1] == 0) return;
            continue;
        }
        if (c >= font->count) continue;
        const FontGlyph &g = font->glyphs[c];
        int advance = g.width + g_glyphSpacing;
        if (x + advance > SCREEN_WIDTH) {
            y += font->height;
            x = startX;
            if (y > SCREEN_HEIGHT) return;
        }
        // With negative spacing a glyph can pass the wrap test and still be too wide: at x 314,
        // width 8 and spacing -2 give 320, but the pixels would reach 322. Such a glyph is left
        // out, yet x still advances.
        if (g.pixels != nullptr && x <= 319 && x + g.width <= SCREEN_WIDTH && y != SCREEN_HEIGHT && y + font->height <= SCREEN_HEIGHT) {
            Text_DrawGlyph(font, g, x, y, bg);
        }
        x += advance;
    }
}

static void Text_ApplyStyle(uint16_t style, uint8_t fg, uint8_t bg)
{
    uint8_t colour2 = 0, colour3 = 0;
    switch (style) {
    case 0x10: g_glyphSpacing = -2; break;
    case 0x20: g_glyphSpacing = -1; colour2 = 12; break;
    case 0x30: g_glyphSpacing = -1; colour2 = colour3 = 12; break;
    case 0x40: g_glyphSpacing = -1; colour2 = 232; break;
    // An unlisted style keeps the current spacing and gets 0 in entries 2 and 3.
    default: break;
    }
    memset(s_glyphColours, 0, sizeof(s_glyphColours));
    s_glyphColours[0] = bg;
    s_glyphColours[1] = fg;
    s_glyphColours[2] = colour2;
    s_glyphColours[3] = colour3;
    s_glyphColours[4] = 6;
}

void Text_Printf(const char *format, int x, int y, uint8_t fg, uint8_t bg, int flags, ...)
{
    uint16_t fontNibble = flags & 0x000F;
    uint16_t style = flags & 0x00F0;
    // Nibble 0 keeps the current font and style 0 the current style, unless the format is null:
    // that applies both even when unchanged, and font 0 then means the main font.
    if (format == nullptr || (fontNibble != s_lastTextFont && fontNibble != 0)) {
        Font_SetCurrent(fontNibble == 1 ? g_smallFont : g_mainFont);
        s_lastTextFont = fontNibble;
    }
    if (format == nullptr || (style != s_lastTextStyle && style != 0)) {
        Text_ApplyStyle(style, fg, bg);
        s_lastTextStyle = style;
    }
    if (format == nullptr) return;

    char buffer[240];
    va_list args;
    va_start(args, flags);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    uint16_t width = Font_MeasureString(buffer);
    if ((flags & 0x0F00) == 0x100) x -= width / 2;
    else if ((flags & 0x0F00) == 0x200) x -= width;
    Text_DrawPlain(buffer, x, y, fg, bg);
}

void Text_DrawFixedPitch(const char *text, int x, int y, uint8_t fg, uint8_t bg, int advance)
{
    if (text == nullptr) return;
    char one[2] = {0, 0};
    for (const char *p = text; *p != '\0'; p++) {
        one[0] = *p;
        Text_DrawPlain(one, x, y, fg, bg);
        x += advance;
    }
}

// Overwrites the break that ends each line with the delimiter and returns the number of lines.
// With characters 8 wide and a maxWidth of 32, "AB CD" reaches the limit at C, goes back to the
// space and gives two lines.
uint16_t Text_BreakLines(char *text, uint16_t maxWidth, uint8_t delimiter)
{
    if (text == nullptr || *text == '\0') return 0;
    auto isBreak = [delimiter](char c) { return c == ' ' || c == 13 || static_cast<uint8_t>(c) == delimiter || c == '\0'; };
    uint16_t count = 0;
    char *line = text;
    for (;;) {
        count++;
        char *p = line;
        uint16_t sum = 0;
        bool reached = false;
        // Every line takes at least one character, so a width of 0 still ends.
        while (*p != '\0' && *p != 13 && static_cast<uint8_t>(*p) != delimiter) {
            sum = static_cast<uint16_t>(sum + Font_MeasureChar(static_cast<uint8_t>(*p)));
            p++;
            if (sum >= maxWidth) { reached = true; break; }
        }
        char *end = p;
        if (reached && !isBreak(*p)) {
            // Back to the nearest break inside this line; a word wider than
            // the line is kept whole up to its own end.
            char *q = p - 1;
            while (q > line && !isBreak(*q)) q--;
            if (q > line) {
                end = q;
            } else {
                while (!isBreak(*end)) end++;
            }
        }
        if (*end == '\0') return count;
        *end = static_cast<char>(delimiter);
        // A break at the very end of the text starts no further line.
        if (end[1] == '\0') return count;
        line = end + 1;
    }
}

void Text_DrawBanner(const char *text, int y)
{
    if (text == nullptr) return;
    // Selects the small font and style 0x20 without drawing, so that the width is measured as the
    // text will be drawn.
    Text_Printf(nullptr, 0, 0, 0, 0, 0x21);
    int w = Font_MeasureString(text);
    // For w = 40 the bar runs from 136 to 184 and the centred text starts at 140.
    Draw_FillRect(156 - w / 2, y, 164 + w / 2, y + 6, 116);
    Text_Printf("%s", 160, y, 15, 0, 0x121, text);
}
