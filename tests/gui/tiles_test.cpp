#include "frame/file.h"
#include "frame/game.h"
#include "gui/gfx.h"
#include "gui/tiles.h"
#include "tools/capture.h"
#include "tools/chunk.h"
#include "tools/gfx_fixtures.h"
#include "tools/scriptasm.h"
#include "tools/test_screens.h"
#include "tools/temptree.h"
#include "world/script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Group g holds 20 numbers 100 * g + k, so entry k of group g is 100g + k.
Bytes GroupMap()
{
    std::vector<std::vector<uint16_t>> groups(11);
    for (uint16_t g = 0; g < 11; g++) {
        for (uint16_t k = 0; k < 20; k++) groups[g].push_back(static_cast<uint16_t>(100 * g + k));
    }
    return IconMap_Write(groups);
}

// Tile 0: value = column (0..15 across each row); tile 1: all value 3.
Bytes TwoTiles(uint8_t tile1Value = 3)
{
    Bytes t0(256), t1(256, tile1Value);
    for (int i = 0; i < 256; i++) t0[i] = static_cast<uint8_t>(i % 16);
    std::vector<Bytes> rows = {Bytes(16), Bytes(16)};
    for (int i = 0; i < 16; i++) {
        rows[0][i] = static_cast<uint8_t>(i == 0 ? 0 : 0x40 + i);      // entry 0 transparent
        rows[1][i] = static_cast<uint8_t>(i == 0 ? 5 : 0x90 + i);      // house colours, entry 0 paints
    }
    return Icn_Write(2, 2, {t0, t1}, Bytes{0, 1}, rows);
}

struct Tiles : testing::Test {
    TempTree tree;
    void SetUp() override
    {
        tree.write("data/ICON.ICN", TwoTiles());
        tree.write("data/ICON.MAP", GroupMap());
        ASSERT_TRUE(File_Init());
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(0, 0xEE);
        Sprites_InvalidateIcons();
        Sprites_LoadIconFile();
    }
    void TearDown() override
    {
        Sprites_FreeIcons();
        GFX_FreeScreens();
        File_Uninit();
    }
    static uint8_t At(int x, int y) { return GFX_GetScreenBuffer(0)[y * 320 + x]; }
};

}  // namespace

TEST_F(Tiles, DrawThroughTheirColourRow) {
    GFX_DrawIconTile(0, 16, 16, 0);
    EXPECT_EQ(At(16, 16), 0xEE);          // value 0 in a transparent row
    EXPECT_EQ(At(17, 16), 0x41);          // the high nibble is the left pixel
    EXPECT_EQ(At(31, 31), 0x4F);
    EXPECT_EQ(At(32, 16), 0xEE);          // 16 wide
    GFX_DrawIconTile(1, 40, 40, 0);
    EXPECT_EQ(At(40, 40), 0x93);          // row chosen by RTBL
    EXPECT_EQ(At(55, 55), 0x93);
    EXPECT_EQ(At(56, 55), 0xEE);

    struct Case { uint8_t value, house, enhanced, expected; };
    for (Case c : {Case{2, 2, 1, 0xB2}, Case{7, 2, 1, 0x97}, Case{7, 2, 0, 0xB7}, Case{2, 0, 1, 0x92}, Case{0, 3, 1, 5}}) {
        g_enhancedRules = c.enhanced;
        // Tile 1 coloured by the value under test.
        Sprites_FreeIcons();
        tree.write("data/ICON.ICN", TwoTiles(c.value));
        Sprites_InvalidateIcons();
        Sprites_LoadIconFile();
        GFX_DrawIconTile(1, 100, 100, c.house);
        EXPECT_EQ(At(100, 100), c.expected) << int(c.value) << " house " << int(c.house);
    }
    g_enhancedRules = 1;
}

TEST_F(Tiles, GeometryAndBadNumbersDrawNothingOutside) {
    GFX_SetTileGeometry(1, 1);            // 8 by 8, 32 bytes a tile: tile 1 is tile 0's lower half
    GFX_DrawIconTile(1, 0, 0, 0);
    EXPECT_EQ(At(1, 0), 0x91);
    EXPECT_EQ(At(8, 0), 0xEE);
    EXPECT_EQ(At(0, 8), 0xEE);
    Screen_FillCanary(0, 0xEE);
    GFX_SetTileGeometry(2, 1);
    GFX_DrawIconTile(0, 0, 0, 0);
    GFX_SetTileGeometry(2, 2);
    GFX_DrawIconTile(2, 0, 0, 0);         // past the set
    GFX_DrawIconTile(0, 310, 190, 0);     // not wholly on the screen
    GFX_DrawIconTile(0, -4, 0, 0);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(GFX_GetScreenBuffer(0)[i], 0xEE);
}

TEST_F(Tiles, LoadedOnceUntilInvalidated) {
    tree.write("data/ICON.ICN", TwoTiles(9));
    Sprites_LoadIconFile();
    GFX_DrawIconTile(1, 0, 0, 0);
    EXPECT_EQ(At(0, 0), 0x93);            // the old pixels
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    GFX_DrawIconTile(1, 0, 0, 0);
    EXPECT_EQ(At(0, 0), 0x99);
}

TEST_F(Tiles, SpecialNumbersComeFromTheGroupMap) {
    EXPECT_EQ(g_tileIdWallBase, 600);
    EXPECT_EQ(g_tileIdVeiled, 716);
    EXPECT_EQ(g_tileIdSlab, 802);
    EXPECT_EQ(g_tileIdTerrainBase, 900);
    EXPECT_EQ(g_tileIdBloom, 1000);
    EXPECT_FALSE(Sprites_IsClearTile(716 - 15));
    EXPECT_FALSE(Sprites_IsClearTile(716));
    EXPECT_TRUE(Sprites_IsClearTile(716 - 16));
    EXPECT_TRUE(Sprites_IsClearTile(717));
    uint16_t tile = 0;
    EXPECT_TRUE(Sprites_TileGroupEntry(10, 19, &tile));
    EXPECT_EQ(tile, 1019);
    EXPECT_FALSE(Sprites_TileGroupEntry(10, 20, &tile));
    EXPECT_FALSE(Sprites_TileGroupEntry(300, 0, &tile));   // past the map
}

TEST_F(Tiles, DamagedFilesStayInsideTheirBlocks) {
    // An RTBL row past RPAL draws nothing.
    std::vector<Bytes> oneRow = {Bytes(16, 0x44)};
    tree.write("data/ICON.ICN", Icn_Write(2, 2, {Bytes(256, 1), Bytes(256, 1)}, Bytes{0, 7}, oneRow));
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    GFX_DrawIconTile(1, 0, 0, 0);
    EXPECT_EQ(At(0, 0), 0xEE);
    GFX_DrawIconTile(0, 0, 0, 0);
    EXPECT_EQ(At(0, 0), 0x44);

    // An SSET header claiming more pixels than its chunk holds.
    Bytes sset = ByteWriter().le16(0).le32(100000).le16(0).fill(128, 0x11).out;
    tree.write("data/ICON.ICN", ChunkWriter("FORM", "ICON").chunk("SINF", Bytes{2, 2, 0, 0}).chunk("SSET", sset)
                                    .chunk("RTBL", Bytes{0, 0}).chunk("RPAL", Bytes(16, 0x45)).build());
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    GFX_DrawIconTile(0, 0, 0, 0);
    EXPECT_EQ(At(0, 0), 0x45);
    GFX_DrawIconTile(1, 0, 20, 0);        // beyond the 128 bytes there are
    EXPECT_EQ(At(0, 20), 0xEE);

    // A group map too short for its group index ends the program.
    tree.write("data/ICON.MAP", IconMap_Write({{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}));
    Sprites_InvalidateIcons();
    ExitResult result = Capture_Exit([] { Sprites_LoadIconFile(); });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("ICON.MAP"), std::string::npos);
}

TEST_F(Tiles, TheUnitProgramIsLoadedWithTheTilesOnly) {
    ScriptSource source;
    source.entries = {0};
    source.code = {0x1234, 0x5678};
    tree.write("data/UNIT.EMC", ScriptFile_Build(source));
    File_Uninit();
    ASSERT_TRUE(File_Init());   // the data index sees the new file
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    ASSERT_NE(g_unitScript->code, nullptr);
    EXPECT_EQ(g_unitScript->codeWordCount, 2u);

    Script_FreeProgram(g_unitScript);
    Sprites_LoadIconFile();                // still loaded: nothing is read
    EXPECT_EQ(g_unitScript->code, nullptr);
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    ASSERT_NE(g_unitScript->code, nullptr);
    EXPECT_EQ(g_unitScript->code[0], 0x12);
    Script_FreeProgram(g_unitScript);
}
