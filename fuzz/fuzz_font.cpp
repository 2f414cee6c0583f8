// Fonts from memory: the input is an FNT file; a font it gives is measured
// for every character and draws every character, wrapped and at the edges.
#include "fuzz/fuzz_common.h"

#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    Font *font = Font_Parse("fuzz.fnt", std::span<const uint8_t>(data, size));
    if (font == nullptr) return 0;
    Font_SetCurrent(font);
    char all[256];
    for (int c = 1; c < 256; c++) {
        all[c - 1] = static_cast<char>(c);
        Font_MeasureChar(static_cast<uint8_t>(c));
    }
    all[255] = 0;
    Font_MeasureString(all);
    GFX_SelectScreen(2);
    Text_DrawPlain(all, 0, 0, 15, 0);
    Text_DrawPlain(all + 60, 300, 190, 15, 0);
    Text_DrawPlain("A", -3, -3, 15, 0);
    char lines[256];
    snprintf(lines, sizeof(lines), "%s", all + 31);
    Text_BreakLines(lines, 100, ' ');
    Font_Free(font);
    return 0;
}
