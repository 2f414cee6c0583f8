// Text on the selected screen in the current font: plain drawing with line
// breaks and wrapping, the formatted printer with font, style and alignment
// flags, fixed pitch, the statistics banner, and line breaking in place.
#pragma once

#include <cstdint>

void Text_SetGlyphColours(const uint8_t *colours, uint8_t first, uint8_t last);
void Text_DrawPlain(const char *text, int x, int y, uint8_t fg, uint8_t bg);
// Formats are the program's own constants; texts from data go through "%s".
void Text_Printf(const char *format, int x, int y, uint8_t fg, uint8_t bg, int flags, ...)
    __attribute__((format(printf, 1, 7)));
void Text_DrawFixedPitch(const char *text, int x, int y, uint8_t fg, uint8_t bg, int advance);
uint16_t Text_BreakLines(char *text, uint16_t maxWidth, uint8_t delimiter);
void Text_DrawBanner(const char *text, int y);
