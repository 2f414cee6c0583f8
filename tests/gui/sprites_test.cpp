/*
 * Loads sprite sets and pictures built in memory or in a temporary data directory, and checks the
 * slots, screens and region data they become. Sprite sets append to one global list of slots, so
 * the ids depend on the load order and the fixture empties the list after each test. The picture
 * tests decode into numbered screens that they set up and free themselves. Damaged input is made
 * by changing single header bytes of well-formed files; the loader has to report it or stay inside
 * its buffers and carry on with what is still usable.
 */
#include "frame/file.h"
#include "frame/game.h"
#include "frame/ini.h"
#include "frame/settings.h"
#include "gui/gfx.h"
#include "gui/sprites.h"
#include "tools/capture.h"
#include "tools/codec_writer.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every third pixel, starting with the second, is transparent. The first one is opaque, so the
// pixel stream starts with the colour itself, which lets tests recognise a sprite by one byte.
SpriteImage Image(uint16_t width, uint8_t rows, uint8_t colour, bool packed, bool table = false)
{
    SpriteImage image;
    image.width = width;
    image.rows = rows;
    image.packed = packed;
    for (int i = 0; i < width * rows; i++) image.pixels.push_back(i % 3 == 1 ? 0 : colour);
    if (table) for (int i = 0; i < 16; i++) image.colourTable.push_back(static_cast<uint8_t>(0x50 + i));
    return image;
}

// Copies as many bytes as the record's own size field, the little-endian word at byte 6, says. The
// sprite must not be null.
Bytes Record(const Sprite *s)
{
    return Bytes(s, s + (s[6] | s[7] << 8));
}

// Leaves no slots behind, so each test's first set starts at id 0.
struct SpriteSets : testing::Test {
    // The language-dependent sets are named by the settings' language.
    void SetUp() override { g_settings.language = LANGUAGE_ENGLISH; }
    void TearDown() override { Sprites_FreeAll(); }
};

}  // namespace

TEST_F(SpriteSets, SlotsAppendInFileOrderAndRecordsDecode) {
    SpriteImage stored = Image(5, 3, 7, false), packed = Image(6, 4, 9, true, true);
    Bytes file = Shp_Write({stored, SpriteImage{}, packed});
    // The empty image in the middle counts as a slot: three slots are returned and id 1 exists but
    // gives null.
    EXPECT_EQ(Sprites_AddFromBytes("a.shp", file), 3);
    ASSERT_EQ(g_spriteCount, 3);
    EXPECT_EQ(Sprites_Get(1), nullptr);
    ASSERT_NE(Sprites_Get(0), nullptr);
    ASSERT_NE(Sprites_Get(2), nullptr);
    EXPECT_EQ(Record(Sprites_Get(0)), Sprite_BuildRecord(stored));     // copied byte for byte
    Bytes expected = Sprite_BuildRecord(packed);                       // flags bit 1, decoded + 26
    EXPECT_EQ(Record(Sprites_Get(2)), expected);
    // Bit 0 says that the record carries a colour table and bit 1 that its pixels are no longer
    // packed, together 3.
    EXPECT_EQ(Sprites_Get(2)[0], 3);

    Sprites_AddFromBytes("b.shp", Shp_Write({Image(2, 2, 4, true)}));
    ASSERT_NE(Sprites_Get(3), nullptr);
    // Without a colour table the header is ten bytes long, so byte 10 is the first of the stream,
    // here the colour 4. The second file went on at id 3, after the empty slot and the packed
    // sprite.
    EXPECT_EQ(Sprites_Get(3)[10], 4);
    EXPECT_EQ(Sprites_Get(4), nullptr);

    EXPECT_EQ(Sprites_QueryWidth(nullptr), 0);
    EXPECT_EQ(Sprites_QueryHeight(nullptr), 0);
    Sprites_AddFromBytes("wide.shp", Shp_Write({Image(300, 1, 5, true)}));
    // Only the low byte of the width comes back: 300 - 256 = 44.
    EXPECT_EQ(Sprites_QueryWidth(Sprites_Get(4)), 44);
    EXPECT_EQ(Sprites_QueryHeight(Sprites_Get(4)), 1);
}

TEST_F(SpriteSets, DamagedRecordsLeaveEmptySlotsAndLoadingGoesOn) {
    Bytes good = Sprite_BuildFileRecord(Image(4, 2, 3, true));
    // Writes the count, one 32-bit offset for each record, then the records. Offsets count from
    // the byte after the count word: with two records the first offset is 8, which is byte 10 of
    // the file.
    auto withRecords = [](std::initializer_list<Bytes> records) { 
        ByteWriter w;
        w.le16(static_cast<uint16_t>(records.size()));
        uint32_t offset = static_cast<uint32_t>(4 * records.size());
        for (const Bytes &r : records) { w.le32(offset); offset += static_cast<uint32_t>(r.size()); }
        for (const Bytes &r : records) w.bytes(r);
        return w.out;
    };
    Bytes sizeBelowHeader = good;
    // A size of 4 is less than the ten bytes of the header itself.
    sizeBelowHeader[6] = 4;
    sizeBelowHeader[7] = 0;
    Bytes decodesShort = good;
    decodesShort[8] += 5;                      // claims more pixels than it packs
    // One row of 2 pixels whose transparent run is 3 long.
    Bytes rowsDoNotAddUp = ByteWriter().le16(2).u8(1).le16(2).u8(1).le16(12).le16(2).u8(0).u8(3).out;
    Bytes sizePastEnd = good;
    // The high byte alone makes the size at least 16384, far more than the file holds.
    sizePastEnd[7] = 0x40;

    struct Case { const char *name; Bytes file; };
    Bytes countTooLarge = withRecords({good});
    // The low byte of the count now promises three slots, but only one offset was written.
    countTooLarge[0] = 3;
    Bytes offsetPastEnd = withRecords({good, good});
    // Byte 5 is the high byte of the first offset, so the first slot points far past the end while
    // the second stays good.
    offsetPastEnd[5] = 0x7F;
    const Case cases[] = {
        {"count larger than the offset table", countTooLarge},
        {"offset past the end", offsetPastEnd},
        {"record size below the header", withRecords({sizeBelowHeader, good})},
        {"record past the end", withRecords({good, sizePastEnd})},
        {"packed data that decodes short", withRecords({decodesShort, good})},
        {"rows that do not add up", withRecords({rowsDoNotAddUp, good})},
    };
    for (const Case &c : cases) {
        // Starts the ids at 0 again, so the loop below looks at just this file's slots.
        Sprites_FreeAll();
        StderrCapture capture;
        uint16_t slots = Sprites_AddFromBytes(c.name, c.file);
        std::string err = capture.text();
        EXPECT_NE(err.find(c.name), std::string::npos) << c.name << ": " << err;
        int loaded = 0;
        for (uint16_t i = 0; i < slots; i++) loaded += Sprites_Get(i) != nullptr;
        // Each case holds exactly one good record. Loading it shows that the damaged one neither
        // stopped the file nor was let in.
        EXPECT_EQ(loaded, 1) << c.name;
    }
}

TEST(Pictures, DecodeIntoTheScreenAndStayInsideIt) {
    ASSERT_TRUE(TestScreens_Init());
    Bytes pixels(64000);
    // Stretches of 40 equal bytes are broken at every seventh pixel, so the packed form has to
    // cope with both runs and single values.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>((i / 320) ^ (i % 7 == 0 ? 0 : i / 40));
    Bytes palette = Palette_Test();
    uint8_t got[768] = {};

    for (uint16_t compression : {4, 0}) {
        // Wipes the previous result, which would otherwise let a decoder that writes nothing pass
        // the second time.
        Screen_FillCanary(1, 0xA1);
        EXPECT_EQ(Sprites_DecodePicture(Cps_Write(pixels, compression, palette), 1, got), 64000u);
        EXPECT_EQ(memcmp(GFX_GetScreenBuffer(1), pixels.data(), 64000), 0) << compression;
        EXPECT_EQ(memcmp(got, palette.data(), 768), 0);
    }
    EXPECT_EQ(Sprites_DecodePicture(Cps_Write(pixels, 4, palette), 1, nullptr), 64000u);
    // Compression 3 is not accepted, and a refused picture returns 0.
    EXPECT_EQ(Sprites_DecodePicture(Cps_Write(pixels, 3), 1, nullptr), 0u);

    // Hostile headers write nothing outside screen 1.
    Screen_FillCanary(2, 0xA2);
    Bytes big(70000, 5);
    // The palette is longer than the 768 bytes of got, so a copy that followed the header's length
    // would run past it.
    Bytes hugePalette = Cps_Write(pixels, 0, Bytes(1000, 1));
    Bytes shortLength = Cps_Write(pixels, 0, palette);
    shortLength[0] = 4;
    shortLength[1] = 0;
    for (const Bytes &file : {Cps_Write(big, 0), Cps_Write(big, 4), hugePalette, shortLength}) {
        memset(got, 0, sizeof(got));
        Sprites_DecodePicture(file, 1, got);
        for (int i = 0; i < GFX_GetScreenBytes(2); i++) ASSERT_EQ(GFX_GetScreenBuffer(2)[i], 0xA2);
    }
    GFX_FreeScreens();
}

TEST(Pictures, LoadFromTheDataDirectoryAndPrepareRegions) {
    TempTree tree;
    Bytes pixels(64000);
    for (int y = 0; y < 200; y++) for (int x = 0; x < 320; x++) pixels[y * 320 + x] = static_cast<uint8_t>(x + 3 * y);
    tree.write("data/TITLE.CPS", Cps_Write(pixels, 4));
    tree.write("data/RGNCLK.CPS", Cps_Write(pixels, 4));
    tree.write("data/REGIONH.INI", std::string("[INFO]\r\nTOTAL REGIONS=27\r\n"));
    ASSERT_TRUE(File_Init());
    ASSERT_TRUE(TestScreens_Init());

    EXPECT_EQ(Sprites_LoadPicture("TITLE.CPS", 3, nullptr), 8);
    EXPECT_EQ(memcmp(GFX_GetScreenBuffer(3), pixels.data(), 64000), 0);

    g_playerHouseId = 0;
    Sprites_PrepareRegionData();
    for (int j : {0, 57, 119}) {
        // The click map is a piece of 304 by 120 pixels cut from the picture at 8, 24. Its last
        // pixel, 303, 119, is the picture's 311, 143.
        for (int i : {0, 100, 303}) ASSERT_EQ(g_regionClickMap[j * 304 + i], pixels[(24 + j) * 320 + 8 + i]) << i << "," << j;
    }
    EXPECT_EQ(std::string(g_regionIniText), "[INFO]\r\nTOTAL REGIONS=27\r\n");
    // The table begins right behind the text's terminating zero, so its place depends on the
    // length of the text.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(g_regionIniText) + strlen(g_regionIniText) + 1, g_regionTable);
    EXPECT_EQ(g_regionTable[0] | g_regionTable[1] << 8, 27);
    // The count takes the first word and each region one word after it, so region 26, the last of
    // 27, is at byte 54. An unset entry reads 0xFF.
    EXPECT_EQ(g_regionTable[2 + 2 * 26], 0xFF);
    File_Uninit();
    GFX_FreeScreens();
}

TEST(Pictures, OversizedRegionFilesAndCountsAreRefused) {
    struct Case { const char *name; std::string ini; const char *message; };
    // 65000 regions at two bytes each, with the count word, would need 130002 bytes.
    const Case cases[] = {
        {"absurd count", "[INFO]\nTOTAL REGIONS=65000\n", "do not fit"},
        {"oversized text", "[INFO]\nTOTAL REGIONS=2\n" + std::string(30000, ';'), "does not fit"},
        {"no count", "[INFO]\n", "holds no region count"},
    };
    for (const Case &c : cases) {
        TempTree tree;
        tree.write("data/RGNCLK.CPS", Cps_Write(Bytes(64000, 1), 0));
        tree.write("data/REGIONH.INI", c.ini);
        ASSERT_TRUE(File_Init());
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(3, 0xA3);
        g_playerHouseId = 0;
        StderrCapture capture;
        Sprites_PrepareRegionData();
        std::string err = capture.text();
        if (c.message != nullptr) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        }
        // A refused file leaves a count of 0, so a reader of the table finds no regions, and
        // screen 3 keeps its canary.
        EXPECT_EQ(g_regionTable[0] | g_regionTable[1] << 8, 0) << c.name;
        for (int i = 0; i < 64781; i++) ASSERT_EQ(GFX_GetScreenBuffer(3)[i], 0xA3) << c.name;
        File_Uninit();
        GFX_FreeScreens();
    }
}

TEST_F(SpriteSets, LoadAllFollowsTheFixedOrder) {
    TempTree tree;
    const char *files[] = {
        "MOUSE.SHP", "BTTN.ENG", "SHAPES.SHP", "UNITS2.SHP", "UNITS1.SHP", "UNITS.SHP", "KAVEX.ENG", "ORAVIN.ENG",
        "ORVSHPH.SHP", "ORVSHPA.SHP", "ORVSHPO.SHP", "ORVSHPM.SHP", "PIECES.SHP", "ARROWS.SHP",
    };
    // File k holds k + 1 slots, each sprite in the colour of its file.
    int k = 0;
    // The colour makes byte 10 of a record name its file, and the different slot counts make a
    // swapped or skipped file shift the ids behind it.
    for (const char *name : files) {
        std::vector<SpriteImage> images(k + 1, Image(2, 1, static_cast<uint8_t>(k + 1), true));
        tree.write(std::string("data/") + name, Shp_Write(images));
        k++;
    }
    for (int c = 1; c <= 11; c++) tree.write("data/CREDIT" + std::to_string(c) + ".SHP", Shp_Write({Image(1, 1, static_cast<uint8_t>(100 + c), false)}));
    ASSERT_TRUE(File_Init());
    Sprites_LoadAll();
    // 1 + 2 + ... + 12 slots, ORVSHPM (12 slots) three times, then 13, 14 and the credits.
    int expectedCount = 0;
    for (int i = 1; i <= 14; i++) expectedCount += i;
    // 105 slots from the fourteen files, 24 for the two further ORVSHPM copies and 11 credits make
    // 140.
    expectedCount += 2 * 12 + 11;
    EXPECT_EQ(g_spriteCount, expectedCount);
    EXPECT_EQ(Sprites_Get(0)[10], 1);
    EXPECT_EQ(Sprites_Get(1)[10], 2);                  // BTTN starts at 1
    int orvshpmFirst = 0;
    for (int i = 1; i <= 11; i++) orvshpmFirst += i;
    // Eleven files with 66 slots come before ORVSHPM, so its copies start at 66, 78 and 90, and
    // PIECES follows at 102.
    EXPECT_EQ(Sprites_Get(static_cast<uint16_t>(orvshpmFirst + 12))[10], 12);      // the second ORVSHPM copy
    EXPECT_EQ(Sprites_Get(static_cast<uint16_t>(orvshpmFirst + 36))[10], 13);      // PIECES after three copies
    EXPECT_EQ(Sprites_Get(static_cast<uint16_t>(expectedCount - 1))[10], 111);
    File_Uninit();
}
