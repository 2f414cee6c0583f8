/*
 * Turns font files into glyph tables and measures text with them. Font_Load reads a file and hands
 * its bytes to Font_Parse, which checks the table bounds and unpacks the 4-bit pixels into memory
 * the font owns, so the file buffer can be freed at once. Measuring works on g_activeFont, so
 * Font_SetCurrent has to come first; without a current font widths are 0. Font_FreeAll releases
 * what Font_LoadAll loaded.
 */
#include "gui/font.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/settings.h"

#include <cstdlib>

Font *g_mainFont;
Font *g_smallFont;
Font *g_cutsceneFont;
Font *g_activeFont;
int8_t g_glyphSpacing = -1;

// The subtraction cannot wrap because offset is compared with the size first; offset + length is
// never formed.
static bool Font_TableFits(std::span<const uint8_t> file, size_t offset, size_t length)
{
    return offset <= file.size() && length <= file.size() - offset;
}

Font *Font_Parse(const char *name, std::span<const uint8_t> file)
{
    if (file.size() < 14 || file[2] != 0 || file[3] != 5) {
        Log_Error("%s is not a font\n", name);
        return nullptr;
    }
    size_t info = Read_LE16(&file[4]);
    size_t offsets = Read_LE16(&file[6]);
    size_t widths = Read_LE16(&file[8]);
    size_t lineTable = Read_LE16(&file[12]);
    // The width table holds one byte per glyph, so its length is the glyph count. Low bytes are
    // enough because the difference wraps at 256: 0x70 - 0xF0 gives 0x80, or 128 glyphs.
    uint8_t count = static_cast<uint8_t>(file[10] - file[8]);
    if (!Font_TableFits(file, info, 6) || !Font_TableFits(file, offsets, 2u * count) ||
        !Font_TableFits(file, widths, count) || !Font_TableFits(file, lineTable, 2u * count)) {
        Log_Error("Font %s has tables outside the file\n", name);
        return nullptr;
    }

    Font *font = static_cast<Font *>(calloc(1, sizeof(Font)));
    FontGlyph *glyphs = static_cast<FontGlyph *>(calloc(count == 0 ? 1 : count, sizeof(FontGlyph)));
    if (font == nullptr || glyphs == nullptr) {
        free(font);
        free(glyphs);
        return nullptr;
    }
    font->height = file[info + 4];
    font->maxWidth = file[info + 5];
    font->count = count;
    font->glyphs = glyphs;

    for (size_t i = 0; i < count; i++) {
        FontGlyph &g = glyphs[i];
        g.width = file[widths + i];
        g.top = file[lineTable + 2 * i];
        g.lines = file[lineTable + 2 * i + 1];
        // Rows below the font's cell would be drawn outside it.
        if (g.top >= font->height) g.lines = 0;
        else if (g.top + g.lines > font->height) g.lines = static_cast<uint8_t>(font->height - g.top);
        size_t glyphOffset = Read_LE16(&file[offsets + 2 * i]);
        // Two pixels share a byte and each row starts on a new one: a width of 5 takes 3 bytes.
        size_t stride = (g.width + 1u) / 2;
        if (glyphOffset == 0) continue;
        const size_t stored = static_cast<size_t>(g.width) * g.lines;
        if (stored != 0 && !Font_TableFits(file, glyphOffset, stride * g.lines)) {
            Log_Error("Font %s: glyph %u lies outside the file\n", name, static_cast<unsigned>(i));
            // Font_Free can take a half-built font: count and glyphs are already set, and calloc
            // left the unread glyphs' pixels null.
            Font_Free(font);
            return nullptr;
        }
        // A glyph with pixel data owns its cell even when no stored row falls
        // inside it, so it gets a block, if only an empty one.
        g.pixels = static_cast<uint8_t *>(malloc(stored != 0 ? stored : 1));
        if (g.pixels == nullptr) {
            Font_Free(font);
            return nullptr;
        }
        for (size_t row = 0; row < g.lines; row++) {
            for (size_t k = 0; k < g.width; k++) {
                uint8_t b = file[glyphOffset + stride * row + k / 2];
                // The low nibble is the left pixel of each pair.
                g.pixels[row * g.width + k] = (k & 1) ? (b >> 4) : (b & 15);
            }
        }
    }
    return font;
}

Font *Font_Load(const char *name)
{
    if (!File_Exists(FILE_DIR_DATA, name)) return nullptr;
    uint32_t size = 0;
    uint8_t *data = File_ReadWholeFile(name, &size);
    if (data == nullptr) return nullptr;
    Font *font = Font_Parse(name, std::span<const uint8_t>(data, size));
    free(data);
    return font;
}

bool Font_LoadAll()
{
    g_cutsceneFont = Font_Load("INTRO.FNT");
    if (g_settings.language == 2 && File_Exists(FILE_DIR_DATA, "new6pg.fnt")) g_smallFont = Font_Load("new6pg.fnt");
    else g_smallFont = Font_Load("new6p.fnt");
    g_mainFont = Font_Load("new8p.fnt");
    // Only the main font decides success; the other two pointers may be null afterwards.
    return g_mainFont != nullptr;
}

void Font_Free(Font *font)
{
    if (font == nullptr) return;
    for (size_t i = 0; i < font->count; i++) free(font->glyphs[i].pixels);
    free(font->glyphs);
    // Keeps the current font from pointing at freed memory.
    if (g_activeFont == font) g_activeFont = nullptr;
    free(font);
}

void Font_FreeAll()
{
    Font_Free(g_mainFont);
    Font_Free(g_smallFont);
    Font_Free(g_cutsceneFont);
    g_mainFont = g_smallFont = g_cutsceneFont = nullptr;
}

void Font_SetCurrent(Font *font)
{
    // Null is ignored, so a font that failed to load leaves the previous one current.
    if (font != nullptr) g_activeFont = font;
}

uint16_t Font_MeasureChar(uint8_t c)
{
    if (g_activeFont == nullptr || c >= g_activeFont->count) return 0;
    // With the initial spacing of -1, a glyph 6 wide advances 5 pixels.
    return static_cast<uint16_t>(g_activeFont->glyphs[c].width + g_glyphSpacing);
}

uint16_t Font_MeasureString(const char *text)
{
    uint16_t width = 0;
    if (text == nullptr) return 0;
    // The cast keeps codes above 127 from turning negative where char is signed.
    for (const char *p = text; *p != '\0'; p++) width = static_cast<uint16_t>(width + Font_MeasureChar(static_cast<uint8_t>(*p)));
    return width;
}
