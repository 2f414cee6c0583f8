#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/settings.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Characters 0..'z'; 'A' and 'B' 3 wide (values 1, 2, 3), the letters a..z
// 4 wide, blank 4 wide without pixels, height 8.
Bytes TestFont()
{
    std::vector<FntGlyph> glyphs(123);
    for (int c = 'a'; c <= 'z'; c++) glyphs[c] = {4, 1, {Bytes{1, 1, 1, 1}, Bytes{1, 0, 0, 1}}};
    glyphs['A'] = {3, 2, {Bytes{1, 2, 3}}};
    glyphs['B'] = {3, 0, {Bytes{3, 3, 3}, Bytes{1, 0, 1}}};
    glyphs[' '] = {4, 0, {}};
    glyphs['W'] = {6, 0, {Bytes{1, 1, 1, 1, 1, 1}}};
    return Fnt_Write(8, glyphs);
}

struct Text : testing::Test {
    Font *font = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(0, 0xEE);
        Bytes file = TestFont();
        font = Font_Parse("test.fnt", file);
        ASSERT_NE(font, nullptr);
        Font_SetCurrent(font);
        g_glyphSpacing = 0;
        GFX_ClearDirty(0);
    }
    void TearDown() override
    {
        Font_Free(font);
        GFX_FreeScreens();
    }
    static uint8_t At(int x, int y) { return GFX_GetScreenBuffer(0)[y * 320 + x]; }
};

}  // namespace

TEST_F(Text, FontUnpacksLowNibbleFirstAndRejectsDamage) {
    EXPECT_EQ(font->height, 8);
    EXPECT_EQ(font->count, 123);
    const FontGlyph &a = font->glyphs['A'];
    ASSERT_NE(a.pixels, nullptr);
    EXPECT_EQ(Bytes(a.pixels, a.pixels + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(font->glyphs[' '].pixels, nullptr);

    Bytes good = TestFont();
    Bytes wrongMagic = good;
    wrongMagic[3] = 4;
    Bytes cut(good.begin(), good.end() - 3);   // the last glyph's rows run out
    Bytes offsetPast = good;
    offsetPast[6] = 0xF0;
    offsetPast[7] = 0xFF;
    for (const Bytes &bad : {wrongMagic, cut, offsetPast, Bytes(10, 0)}) EXPECT_EQ(Font_Parse("bad.fnt", bad), nullptr);

    // A count of 200 whose tables cross a 256-byte boundary.
    std::vector<FntGlyph> many(200, FntGlyph{2, 0, {Bytes{1, 2}}});
    Font *big = Font_Parse("big.fnt", Fnt_Write(6, many));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->count, 200);
    EXPECT_EQ(big->glyphs[199].pixels[1], 2);
    Font_Free(big);

    // A glyph taller than the font is cut to its cell.
    std::vector<FntGlyph> tall(2, FntGlyph{1, 3, {Bytes{1}, Bytes{1}, Bytes{1}}});
    Font *cutFont = Font_Parse("tall.fnt", Fnt_Write(4, tall));
    ASSERT_NE(cutFont, nullptr);
    EXPECT_EQ(cutFont->glyphs[1].lines, 1);
    Font_Free(cutFont);
}

TEST_F(Text, MeasuresWithTheSpacing) {
    g_glyphSpacing = -1;
    EXPECT_EQ(Font_MeasureChar('W'), 5);
    EXPECT_EQ(Font_MeasureChar(200), 0);   // past the font's count
    EXPECT_EQ(Font_MeasureString("ab"), 6);
    EXPECT_EQ(Font_MeasureString(nullptr), 0);
}

TEST_F(Text, GlyphsDrawInTheirColoursAndPaintTheCellWithABackground) {
    Text_Printf(nullptr, 0, 0, 0, 0, 0x30);   // colours 2 and 3 = 12
    Text_DrawPlain("A", 10, 10, 15, 0);
    EXPECT_EQ(At(10, 12), 15);
    EXPECT_EQ(At(11, 12), 12);
    EXPECT_EQ(At(10, 10), 0xEE);              // top blank rows untouched
    const uint16_t *dirty = GFX_PeekDirtyRect(0);
    EXPECT_EQ(std::vector<uint16_t>(dirty, dirty + 4), (std::vector<uint16_t>{10, 10, 13, 18}));

    Text_DrawPlain("a", 20, 10, 15, 7);
    for (int y = 10; y < 18; y++) {
        for (int x = 20; x < 24; x++) EXPECT_NE(At(x, y), 0xEE) << x << "," << y;
    }
    EXPECT_EQ(At(21, 12), 7);                 // value 0 takes the background
    EXPECT_EQ(At(20, 11), 15);
}

// A glyph with pixel data owns its cell: a background paints the whole cell
// even when none of its stored rows falls inside it. A glyph without data is
// passed over.
TEST_F(Text, GlyphCellsTakeTheBackgroundWhateverRowsTheyStore) {
    std::vector<FntGlyph> glyphs(5);
    glyphs[1] = {4, 0, {}};                                  // no pixel data
    glyphs[2] = {4, 0, {Bytes{1, 1, 1, 1}}};                 // its row count is made 0 below
    glyphs[3] = {4, 8, {Bytes{1, 1, 1, 1}}};                 // stored rows start at the font height
    glyphs[4] = {4, 2, {Bytes{1, 1, 1, 1}}};                 // one row inside the cell
    Bytes file = Fnt_Write(8, glyphs);
    file[Read_LE16(&file[12]) + 2 * 2 + 1] = 0;
    Font *cells = Font_Parse("cells.fnt", file);
    ASSERT_NE(cells, nullptr);
    Font_SetCurrent(cells);
    const struct { char c; bool painted; int fgRow; } cases[] = {
        {1, false, -1}, {2, true, -1}, {3, true, -1}, {4, true, 2},
    };
    for (const auto &c : cases) {
        const int x = 10 * c.c;
        const char text[2] = {c.c, 0};
        Text_DrawPlain(text, x, 10, 15, 7);
        for (int row = 0; row < 8; row++) {
            const uint8_t expected = !c.painted ? 0xEE : row == c.fgRow ? 15 : 7;
            EXPECT_EQ(At(x + 3, 10 + row), expected) << "glyph " << int(c.c) << " row " << row;
        }
    }
    Font_SetCurrent(font);
    Font_Free(cells);
}

TEST_F(Text, LineBreaksRunsAndWrapping) {
    Text_DrawPlain("A\n\nB", 10, 10, 15, 0);
    EXPECT_EQ(At(10, 19), 15);                // B one line down, not two
    EXPECT_EQ(At(10, 27), 0xEE);

    Screen_FillCanary(0, 0xEE);
    Text_DrawPlain("aa", 313, 40, 15, 0);     // second letter does not fit
    EXPECT_EQ(At(313, 41), 15);
    EXPECT_EQ(At(317, 41), 0xEE);
    EXPECT_EQ(At(313, 49), 15);

    Screen_FillCanary(0, 0xEE);
    Text_DrawPlain("a\xC8" "a", 0, 60, 15, 0);   // 200 is past the count: no advance
    EXPECT_EQ(At(4, 61), 15);
    EXPECT_EQ(At(8, 61), 0xEE);

    Screen_FillCanary(0, 0xEE);
    Text_DrawPlain("aaaa", 0, 195, 15, 0);    // the cell would pass row 200
    for (int i = 0; i < 64000; i++) ASSERT_EQ(GFX_GetScreenBuffer(0)[i], 0xEE);
}

TEST_F(Text, PrintfAppliesFontAndStyleOnlyWhenTheyChange) {
    Bytes file = TestFont();
    g_smallFont = Font_Parse("small.fnt", file);
    g_mainFont = font;
    Text_Printf(nullptr, 0, 0, 0, 0, 0x21);
    EXPECT_EQ(g_activeFont, g_smallFont);
    EXPECT_EQ(g_glyphSpacing, -1);
    Text_Printf("%s", 10, 10, 15, 0, 0x21, "AB");
    EXPECT_EQ(At(11, 12), 12);                 // colour 2 still 12
    EXPECT_EQ(At(12, 12), 0xEE);               // colour 3 is 0: not drawn

    // Centre and right alignment: "ab" is 8 pixels at spacing 0.
    Text_Printf(nullptr, 0, 0, 0, 0, 0x02);
    g_glyphSpacing = 0;
    Screen_FillCanary(0, 0xEE);
    Text_Printf("%s", 100, 50, 15, 0, 0x102, "ab");
    EXPECT_EQ(At(96, 51), 15);
    EXPECT_EQ(At(95, 51), 0xEE);
    Text_Printf("%s", 100, 70, 15, 0, 0x202, "ab");
    EXPECT_EQ(At(92, 71), 15);
    EXPECT_EQ(At(99, 71), 15);
    EXPECT_EQ(At(100, 71), 0xEE);

    // The formatted text is cut at 239 characters.
    Screen_FillCanary(0, 0xEE);
    std::string wide(300, 'a');
    g_glyphSpacing = -3;                       // 1 pixel a letter: all on one row
    Text_Printf("%s", 0, 100, 15, 0, 0, wide.c_str());
    EXPECT_EQ(At(238 + 3, 101), 15);
    EXPECT_EQ(At(239 + 3, 101), 0xEE);
    Font_Free(g_smallFont);
    g_smallFont = nullptr;
    g_mainFont = nullptr;
}

TEST_F(Text, BreakLinesInPlace) {
    struct Case { const char *text; uint16_t maxWidth; uint8_t delimiter; uint16_t lines; const char *after; };
    const Case cases[] = {
        {"ab cd ef", 16, 0, 3, "ab\0cd\0ef"},
        {"abcd efgh", 16, '|', 2, "abcd|efgh"},            // exactly maxWidth wide
        {"ab\rcd", 100, '|', 2, "ab|cd"},
        {"ab|cd ef", 100, '|', 2, "ab|cd ef"},
        {"abcdefgh ij", 8, '|', 2, "abcdefgh|ij"},         // overlong word kept whole
        {"abc de", 0, '|', 2, "abc|de"},                     // width 0 still ends
        {"", 10, '|', 0, ""},
    };
    for (const Case &c : cases) {
        char buffer[32] = {};
        size_t length = strlen(c.text);
        memcpy(buffer, c.text, length);
        EXPECT_EQ(Text_BreakLines(buffer, c.maxWidth, c.delimiter), c.lines) << c.text;
        EXPECT_EQ(std::string(buffer, length), std::string(c.after, length)) << c.text;
    }
}

TEST_F(Text, FixedPitchAndBanner) {
    Text_DrawFixedPitch("aa", 0, 0, 15, 0, 10);
    EXPECT_EQ(At(0, 1), 15);
    EXPECT_EQ(At(10, 1), 15);
    EXPECT_EQ(At(4, 1), 0xEE);

    g_smallFont = font;
    Screen_FillCanary(0, 0xEE);
    Text_DrawBanner("%s%n", 50);             // a data text is never a format
    uint16_t w = Font_MeasureString("%s%n");
    EXPECT_EQ(At(156 - w / 2, 50), 116);
    EXPECT_EQ(At(164 + w / 2, 56), 116);
    EXPECT_EQ(At(155 - w / 2, 50), 0xEE);
    g_smallFont = nullptr;
}

TEST(Fonts, LoadAllNeedsOnlyTheMainFont) {
    std::vector<FntGlyph> glyphs(70, FntGlyph{2, 0, {Bytes{1, 1}}});
    for (uint8_t language : {0, 2}) {
        TempTree tree;
        tree.write("data/new8p.fnt", Fnt_Write(8, glyphs));
        tree.write("data/new6p.fnt", Fnt_Write(6, glyphs));
        tree.write("data/new6pg.fnt", Fnt_Write(7, glyphs));
        ASSERT_TRUE(File_Init());
        g_settings.language = language;
        EXPECT_TRUE(Font_LoadAll());
        EXPECT_EQ(g_cutsceneFont, nullptr);          // INTRO.FNT is missing
        ASSERT_NE(g_smallFont, nullptr);
        EXPECT_EQ(g_smallFont->height, language == 2 ? 7 : 6);
        EXPECT_EQ(g_mainFont->height, 8);
        Font_FreeAll();
        EXPECT_EQ(g_mainFont, nullptr);
        File_Uninit();
    }
    TempTree tree;
    tree.write("data/new6p.fnt", Fnt_Write(6, glyphs));
    ASSERT_TRUE(File_Init());
    EXPECT_FALSE(Font_LoadAll());
    Font_FreeAll();
    File_Uninit();
}
