// Fonts and text.
#pragma once

#include <cstdint>

struct Font {
    uint8_t height;
    uint8_t maxWidth;
};

extern Font *g_mainFont;
extern Font *g_activeFont;

bool Font_LoadAll();
void Font_FreeAll();
void Font_SetCurrent(Font *font);
uint16_t Font_MeasureString(const char *text);
void Text_Printf(const char *format, int16_t x, int16_t y, uint8_t fg, uint8_t bg, uint16_t flags, ...);
