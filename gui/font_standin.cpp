// Stand-in for fonts and text until they are built: one built-in font of
// fixed metrics (10 rows, every character 8 wide); nothing is drawn.
#include "gui/font.h"

#include <cstring>

Font *g_mainFont;
Font *g_activeFont;

static Font s_fixedFont = {10, 8};

bool Font_LoadAll()
{
    g_mainFont = &s_fixedFont;
    return true;
}

void Font_FreeAll()
{
    g_mainFont = nullptr;
    g_activeFont = nullptr;
}

void Font_SetCurrent(Font *font)
{
    if (font != nullptr) g_activeFont = font;
}

uint16_t Font_MeasureString(const char *text)
{
    return text == nullptr ? 0 : static_cast<uint16_t>(std::strlen(text) * 8);
}

void Text_Printf(const char *, int16_t, int16_t, uint8_t, uint8_t, uint16_t, ...) {}
