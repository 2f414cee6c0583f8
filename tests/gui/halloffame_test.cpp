/*
 * Tests the hall of fame from the bare table up to the interactive screen: ranking and inserting
 * scores, the scrambled 128-byte file, loading damaged files, the texts and the pulsing colour.
 * The interactive tests write a table file if they need one, queue timed key presses and then call
 * HallOfFame_Present, whose run those keys steer to its end. Results are read from the file, the
 * pixels of screen 0 and the palette. A table ends at its first score of 0, a rule that inserting,
 * counting and drawing share.
 */
#include "gui/halloffame.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/palette.h"
#include "gui/statistics.h"
#include "gui/widget.h"
#include "world/tables.h"
#include "tools/stringfile.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"
#include "tools/fame_writer.h"
#include "tools/temptree.h"

#include "tools/capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Names run P0, P1 and so on, to tell afterwards which entry moved; the other fields stay 0. Takes
// at most HALLOFFAME_ENTRIES scores.
HallOfFameTable TableOf(std::initializer_list<uint16_t> scores) {
    HallOfFameTable t{};
    int i = 0;
    for (uint16_t s : scores) {
        t.entries[i].name[0] = 'P';
        t.entries[i].name[1] = static_cast<char>('0' + i);
        t.entries[i].score = s;
        i++;
    }
    return t;
}

// Compares field by field, so padding plays no part, but names count with the bytes after their
// terminator.
bool Same(const HallOfFameTable &a, const HallOfFameTable &b) {
    for (int i = 0; i < HALLOFFAME_ENTRIES; i++) {
        const HallOfFameEntry &x = a.entries[i];
        const HallOfFameEntry &y = b.entries[i];
        if (std::memcmp(x.name, y.name, sizeof(x.name)) != 0 || x.score != y.score || x.rankIndex != y.rankIndex ||
            x.campaignStep != y.campaignStep || x.houseId != y.houseId)
            return false;
    }
    return true;
}

}  // namespace

TEST(HallOfFameTable, RankTitleBoundaries) {
    // A rank starts at its bound: 24 is still rank 0 and 25 is rank 1. From 1400 up the last rank,
    // 11, holds however high the score.
    struct Case { uint16_t score, index; } cases[] = {
        {0, 0}, {24, 0}, {25, 1}, {1399, 10}, {1400, 11}, {1800, 11}, {9000, 11}, {0xFFFE, 11},
    };
    for (const Case &c : cases) EXPECT_EQ(HallOfFame_RankIndex(c.score), c.index) << c.score;
    EXPECT_EQ(HallOfFame_RankStringId(0), 271);
    EXPECT_EQ(HallOfFame_RankStringId(11), 282);
}

TEST(HallOfFameTable, InsertKeepsOrderAndDropsTheLast) {
    HallOfFameTable t = TableOf({900, 500, 500, 300, 200, 150, 100, 50});
    // An equal score goes below the entries it only matches.
    EXPECT_EQ(HallOfFame_Insert(&t, 500, 2, 4), 3);
    EXPECT_EQ(t.entries[3].score, 500);
    EXPECT_EQ(t.entries[3].name[0], '\0');
    EXPECT_EQ(t.entries[3].houseId, 2);
    EXPECT_EQ(t.entries[3].campaignStep, 4);
    EXPECT_EQ(t.entries[3].rankIndex, HallOfFame_RankIndex(500));
    EXPECT_STREQ(t.entries[4].name, "P3");
    EXPECT_EQ(t.entries[7].score, 100);   // 50 dropped out

    // A ninth-best score and a score of 0 change nothing.
    HallOfFameTable before = t;
    EXPECT_EQ(HallOfFame_Insert(&t, 100, 0, 1), -1);
    EXPECT_EQ(HallOfFame_Insert(&t, 0, 0, 1), -1);
    EXPECT_TRUE(Same(before, t));

    HallOfFameTable empty{};
    // A score of 0 is refused even with room, because a 0 marks the end of the entries.
    EXPECT_EQ(HallOfFame_Insert(&empty, 0, 0, 1), -1);
    EXPECT_EQ(HallOfFame_Insert(&empty, 1, 0, 1), 0);
    EXPECT_EQ(HallOfFame_Count(empty), 1);
}

TEST(HallOfFameTable, ScrambleRoundTripsAndHidesThePlainBytes) {
    HallOfFameTable t = TableOf({1500, 20});
    t.entries[0].houseId = 1;
    t.entries[0].campaignStep = 9;
    t.entries[0].rankIndex = 11;
    uint8_t plain[HALLOFFAME_FILE_SIZE];
    HallOfFame_Encode(t, plain);
    // The bytes are compared with those of a separate writer, which takes name, score, rank,
    // campaign step and house in that order. A round trip alone would pass even if encoding and
    // decoding shared a wrong layout.
    EXPECT_EQ(Bytes(plain, plain + sizeof(plain)),
              FameWriter_Plain({{"P0", 1500, 11, 9, 1}, {"P1", 20, 0, 0, 0}}));
    uint8_t stored[HALLOFFAME_FILE_SIZE];
    std::memcpy(stored, plain, sizeof(plain));
    HallOfFame_Scramble(stored);
    int same = 0;
    for (size_t i = 0; i < sizeof(plain); i++) same += stored[i] == plain[i];
    EXPECT_LT(same, 8);
    HallOfFame_Unscramble(stored);
    EXPECT_EQ(std::memcmp(stored, plain, sizeof(plain)), 0);
    HallOfFameTable back;
    HallOfFame_Decode(stored, &back);
    EXPECT_TRUE(Same(back, t));
}

TEST(HallOfFameFile, SavedTableReadsBack) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    HallOfFameTable t = TableOf({700, 25});
    ASSERT_TRUE(HallOfFame_Save(t));
    EXPECT_FALSE(tree.exists(tree.personal + "/SAVEFAME.DAT.TMP"));
    Bytes onDisk = tree.read(tree.personal + "/SAVEFAME.DAT");
    ASSERT_EQ(onDisk.size(), 128u);
    HallOfFameTable back;
    ASSERT_TRUE(HallOfFame_Load(&back));
    EXPECT_STREQ(back.entries[0].name, "P0");
    EXPECT_EQ(back.entries[1].score, 25);
    EXPECT_EQ(HallOfFame_Count(back), 2);
    File_Uninit();
}

TEST(HallOfFameFile, ViewingWithoutAFileCreatesNone) {
    TempTree tree;
    ASSERT_TRUE(TestScreens_Init());
    ASSERT_TRUE(File_Init());
    HallOfFame_Present(HALLOFFAME_VIEW_ONLY);
    EXPECT_FALSE(tree.exists(tree.personal + "/SAVEFAME.DAT"));
    File_Uninit();
}

namespace {

constexpr uint16_t KEY_ENTER = 43, KEY_SPACE = 61;

// The screen with its files: "FAME.CPS" in the data directory, the texts,
// fonts and palettes, the scripted clock and input.
struct HallOfFameScreen : testing::Test {
    FameScreenFiles *files = nullptr;
    // Time of the last scripted key. Press adds 12 before it queues one, so the first falls on
    // tick 17 and the next on 29. The count runs on through a test, which keeps the keys in order
    // when the screen is opened more than once.
    uint32_t tick = 5;
    void SetUp() override {
        ASSERT_TRUE(TestScreens_Init());
        files = new FameScreenFiles();
        g_settings.language = LANGUAGE_ENGLISH;
        g_playerHouseId = 0;
        g_campaignId = 1;
    }
    void TearDown() override { delete files; }
    // Pressed and let go, 12 ticks after the last one.
    void Press(uint16_t key) {
        tick += 12;
        InputScript_Press(tick, key);
    }
    void Type(const char *text) {
        for (const char *p = text; *p != '\0'; p++) Press(InputScript_Key(*p));
    }
    std::string Personal() const { return files->tree.personal + "/SAVEFAME.DAT"; }
    void WriteTable(const Bytes &file) const { files->tree.write(Personal(), file); }
    bool HasTable() const { return files->tree.exists(Personal()); }
    Bytes Table() const { return files->tree.read(Personal()); }
    static void Texts(uint16_t id, const std::string &text) {
        std::vector<std::string> t = FameWriter_Texts();
        t[id] = text;
        String_Uninit();
        String_LoadTable(StringFile_Build(t), false, 0, -1);
    }
    // Pixels of the colour on a row of a screen, between x 8 and 311.
    static int Count(int screen, int y, uint8_t colour) {
        const uint8_t *row = GFX_GetScreenBuffer(static_cast<int16_t>(screen)) + y * 320;
        int n = 0;
        for (int x = 8; x < 312; x++) n += row[x] == colour;
        return n;
    }
    // Rows of entry i (1-based) of the table that hold text.
    static bool EntryShown(int screen, int i) {
        // Entry 1 covers rows 90 to 97 and entry 2 rows 101 to 108; one pixel of colour 15 in them
        // is enough.
        for (int y = 11 * i + 79; y < 11 * i + 87; y++)
            if (Count(screen, y, 15) > 0) return true;
        return false;
    }
};

}  // namespace

TEST_F(HallOfFameScreen, EntryLinesFollowTheLanguageAndIgnoreBadHouses) {
    HallOfFameEntry e{};
    std::strcpy(e.name, "AB");
    e.rankIndex = 3;
    e.houseId = 1;
    const std::string house = g_houseTypeInfo[1].name;
    // Houses 9 and 0xFF have no name to show: it is left out and the blanks around it stay. French
    // puts the title before the house.
    struct Case {
        Language language;
        uint8_t houseId;
        std::string text;
    } cases[] = {
        {LANGUAGE_ENGLISH, 1, "AB, " + house + " Title3"},
        {LANGUAGE_GERMAN, 1, "AB, " + house + " Title3"},
        {LANGUAGE_FRENCH, 1, "AB, Title3 " + house},
        {LANGUAGE_ENGLISH, 9, "AB,  Title3"},
        {LANGUAGE_ENGLISH, 0xFF, "AB,  Title3"},
    };
    for (const Case &c : cases) {
        g_settings.language = c.language;
        e.houseId = c.houseId;
        char text[64];
        HallOfFame_EntryText(e, text, sizeof(text));
        EXPECT_EQ(std::string(text), c.text) << int(c.language) << " " << int(c.houseId);
    }
    // Room for five characters and the terminator. The entry still has house 0xFF and the language
    // is still English from the last case, so "AB,  Title3" is cut after its second blank.
    char small[6];
    HallOfFame_EntryText(e, small, sizeof(small));
    EXPECT_STREQ(small, "AB,  ");
}

TEST_F(HallOfFameScreen, PlayTimeDropsAnEmptyHoursPart) {
    // 75 minutes split into 1 and 15. Below an hour the hours are cut together with the blank that
    // ends them, so "0h 45m" becomes "45m". With %s or %n a number would be taken for a pointer,
    // so such a text has to give an empty string.
    struct Case {
        const char *format;
        uint32_t minutes;
        const char *text;
    } cases[] = {
        {"Time %uh %um", 45, "Time 45m"},
        {"Time %uh %um", 75, "Time 1h 15m"},
        {"Time %uh %um", 60, "Time 1h 0m"},
        {"Time %uh %um", 1, "Time 1m"},
        {"Time %uh%um", 45, "Time 0h45m"},   // no blank ends the hours: nothing is cut
        {"Time %s %n", 45, ""},              // not a format for two numbers
    };
    for (const Case &c : cases) {
        Texts(22, c.format);
        char text[64];
        HallOfFame_FormatPlayTime(text, sizeof(text), c.minutes);
        EXPECT_STREQ(text, c.text) << c.format << " " << c.minutes;
    }
}

TEST_F(HallOfFameScreen, BackdropTakesThePanelsAndPulseOfTheHouse) {
    // Panel columns are 8 pixels wide and counted within the picture. The entry is the palette
    // colour copied to 255, and the component is the byte of it, 0 to 2, that swings. House 5
    // shares its left panel with house 0 and the rest with house 1.
    struct Case {
        uint32_t house;
        int leftColumn, rightColumn;
        int entry, component;
    } cases[] = {
        {0, 1, 1, 149, 0}, {1, 8, 8, 165, 2}, {2, 15, 15, 181, 1}, {5, 1, 8, 165, 2},
    };
    for (const Case &c : cases) {
        g_playerHouseId = c.house;
        Bytes palette = Palette_Test();
        // The pulse has changed colour 255 since the last case, so each case starts from a fresh
        // palette.
        std::memcpy(g_palette1, palette.data(), 768);
        HallOfFame_PaintBackdrop(HALLOFFAME_VIEW_ONLY, true);
        const uint8_t *screen = GFX_GetScreenBuffer(1);
        EXPECT_EQ(screen[8 * 320 + 3], FAME_PICTURE_PANEL_BASE + c.leftColumn) << c.house;
        // 33 * 8 + 55 is x 319, the last pixel of the row; 55 pixels into the right panel is its
        // column 6.
        EXPECT_EQ(screen[63 * 320 + 33 * 8 + 55], FAME_PICTURE_PANEL_BASE + c.rightColumn + 6) << c.house;
        EXPECT_EQ(screen[136 * 320 + 8], 116) << c.house;          // the panels' source is covered
        EXPECT_EQ(std::memcmp(g_palette1 + 255 * 3, palette.data() + c.entry * 3, 3), 0) << c.house;

        // The one component climbs into its swing between 35 and 63; the others stay.
        for (int i = 0; i < 40; i++) HallOfFame_PulseStep();
        // Measured after 40 steps, because the starting value may lie outside the swing; the next
        // 60 must touch both ends and go no further.
        uint8_t low = 255, high = 0;
        for (int i = 0; i < 60; i++) {
            HallOfFame_PulseStep();
            uint8_t v = g_palette1[255 * 3 + c.component];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_EQ(low, 35) << c.house;
        EXPECT_EQ(high, 63) << c.house;
        for (int k = 0; k < 3; k++) {
            if (k == c.component) continue;
            EXPECT_EQ(g_palette1[255 * 3 + k], palette[c.entry * 3 + k]) << c.house;
        }
        EXPECT_EQ(std::memcmp(g_displayedPalette + 255 * 3, g_palette1 + 255 * 3, 3), 0) << c.house;
    }
}

// The program frees g_palette1 with its other buffers before the credits; a
// pulse that comes after must not step the colour of the freed palette.
TEST_F(HallOfFameScreen, ThePulseLetsGoOfAFreedPalette) {
    HallOfFame_PaintBackdrop(HALLOFFAME_VIEW_ONLY, true);
    HallOfFame_PulseStep();
    Game_FreeBuffers();
    // These two calls carry no expectation of their own: they have to return without using the
    // freed palette.
    HallOfFame_WaitPulsing(10);
    HallOfFame_NameEntryTick();

    // A new palette and backdrop pulse again.
    const Bytes palette = Palette_Test();
    g_palette1 = static_cast<uint8_t *>(std::malloc(768));
    std::memcpy(g_palette1, palette.data(), 768);
    HallOfFame_PaintBackdrop(HALLOFFAME_VIEW_ONLY, true);
    const uint8_t before = g_palette1[255 * 3];
    for (int i = 0; i < 3; i++) HallOfFame_PulseStep();
    EXPECT_NE(g_palette1[255 * 3], before);
}

TEST_F(HallOfFameScreen, DamagedFilesAreReadAndDrawnSafely) {
    struct Case {
        const char *what;
        Bytes file;
        int count;
    };
    Bytes allFF(128, 0xFF);
    Bytes shortFile = FameWriter_Scrambled(FameWriter_Plain({{"AB", 300, 6, 2, 1}, {"CD", 200, 5, 1, 0},
                                                             {"EF", 100, 3, 1, 0}}));
    // 40 bytes are two entries of 16 and half of the third, which still covers its name and score,
    // so all three count.
    shortFile.resize(40);
    // In the case with a 0 score, CD ends the table, and EF behind it is neither counted nor
    // drawn.
    Case cases[] = {
        {"40 bytes", shortFile, 3},
        {"name without terminator", FameWriter_Scrambled(FameWriter_Plain({{"ABCDEF", 300, 6, 2, 1}})), 1},
        {"rank 200, house 9", FameWriter_Scrambled(FameWriter_Plain({{"AB", 1450, 200, 2, 9}})), 1},
        {"all 0xFF", FameWriter_Scrambled(allFF), 8},
        {"entries after a 0 score", FameWriter_Scrambled(FameWriter_Plain({{"AB", 300}, {"CD", 0}, {"EF", 100}})), 1},
        {"empty file", Bytes{}, 0},
        {"too long", FameWriter_Scrambled(Bytes(4000, 0x41)), 8},
    };
    for (const Case &c : cases) {
        WriteTable(c.file);
        HallOfFameTable t;
        ASSERT_TRUE(HallOfFame_Load(&t)) << c.what;
        EXPECT_EQ(HallOfFame_Count(t), c.count) << c.what;
        // Entries beyond the count are checked too: a name needs its terminator within 6 bytes,
        // and the rank picks a title text, so it must stay in range.
        for (const HallOfFameEntry &e : t.entries) {
            EXPECT_LT(std::strlen(e.name), 6u) << c.what;
            EXPECT_LT(e.rankIndex, HALLOFFAME_RANK_COUNT) << c.what;
        }
        // Rows left from the case before would pass for entries of this one.
        GFX_ZeroScreen(0);
        HallOfFame_DrawTable(&t, true);
        for (int i = 1; i <= 8; i++) EXPECT_EQ(EntryShown(0, i), i <= c.count) << c.what << " entry " << i;
    }
}

TEST_F(HallOfFameScreen, AWinnerTypesANameThatIsStored) {
    WriteTable(FameWriter_Scrambled(FameWriter_Plain({{"OLD", 900, 9, 3, 1}})));
    g_playerHouseId = 2;
    g_campaignId = 5;
    s_playMinutes = 30;
    Press(KEY_ENTER);                // an empty name is asked for again
    Type("ab");
    Press(KEY_SPACE);                // trailing blanks are dropped
    Press(KEY_ENTER);
    Press(InputScript_Key('C'));
    HallOfFame_Present(1000);

    HallOfFameTable t;
    ASSERT_TRUE(HallOfFame_Load(&t));
    ASSERT_EQ(HallOfFame_Count(t), 2);
    EXPECT_STREQ(t.entries[0].name, "ab");
    EXPECT_EQ(t.entries[0].score, 1000);
    EXPECT_EQ(t.entries[0].houseId, 2);
    EXPECT_EQ(t.entries[0].campaignStep, 5);
    EXPECT_EQ(t.entries[0].rankIndex, 10);
    EXPECT_STREQ(t.entries[1].name, "OLD");
    EXPECT_TRUE(EntryShown(0, 1));
    EXPECT_TRUE(EntryShown(0, 2));
    EXPECT_FALSE(EntryShown(0, 3));
    // The OR is 0 only if all three components are: the pulsing colour is black when the screen is
    // left.
    EXPECT_EQ(g_palette1[255 * 3] | g_palette1[255 * 3 + 1] | g_palette1[255 * 3 + 2], 0);
}

TEST_F(HallOfFameScreen, ScoresThatDoNotEnterOnlyShowTheTable) {
    Bytes file = FameWriter_Scrambled(FameWriter_Plain({{"A", 900}, {"B", 800}, {"C", 700}, {"D", 600},
                                                        {"E", 500}, {"F", 400}, {"G", 300}, {"H", 200}}));
    for (uint16_t score : {uint16_t{200}, uint16_t{0}, HALLOFFAME_VIEW_ONLY}) {
        WriteTable(file);
        Press(InputScript_Key('C'));
        HallOfFame_Present(score);
        EXPECT_EQ(Table(), file) << score;
        for (int i = 1; i <= 8; i++) EXPECT_TRUE(EntryShown(0, i)) << score << " entry " << i;
    }
}

TEST_F(HallOfFameScreen, ANewScoreCreatesTheFile) {
    Type("z");
    Press(KEY_ENTER);
    Press(InputScript_Key('C'));
    // A file that does not exist counts as an empty table, so even 40 enters.
    HallOfFame_Present(40);
    HallOfFameTable t;
    ASSERT_TRUE(HallOfFame_Load(&t));
    EXPECT_EQ(HallOfFame_Count(t), 1);
    EXPECT_STREQ(t.entries[0].name, "z");
}

// A table that is there but cannot be had (here a link to a drive that is
// gone) is left as it stands: a new score does not start an empty one over it.
TEST_F(HallOfFameScreen, AnUnreadableTableIsNeverReplacedByAnEmptyOne) {
    ASSERT_EQ(symlink("/nonexistent-drive/fame.dat", Personal().c_str()), 0);
    // The keys are queued all the same: if the score were entered, they would carry it through to
    // a save, and the checks below would see it.
    Type("z");
    Press(KEY_ENTER);
    Press(InputScript_Key('C'));
    StderrCapture err;
    HallOfFame_Present(40);
    EXPECT_EQ(err.text(), "SAVEFAME.DAT cannot be read; the hall of fame is left as it is.\n");
    struct stat st;
    // lstat looks at the link itself; stat would follow it to the absent target and fail.
    ASSERT_EQ(lstat(Personal().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_FALSE(files->tree.exists(Personal() + ".TMP"));
}

TEST_F(HallOfFameScreen, EraseAsksFirst) {
    Bytes file = FameWriter_Scrambled(FameWriter_Plain({{"A", 900}, {"B", 800}}));
    WriteTable(file);
    // N goes back to the table, so C is needed to leave. After the Y below the screen ends by
    // itself, and no C is queued.
    Press(InputScript_Key('E'));
    Press(InputScript_Key('N'));
    Press(InputScript_Key('C'));
    HallOfFame_Present(HALLOFFAME_VIEW_ONLY);
    EXPECT_EQ(Table(), file);

    Press(InputScript_Key('E'));
    Press(InputScript_Key('Y'));
    HallOfFame_Present(HALLOFFAME_VIEW_ONLY);   // yes ends the screen
    EXPECT_FALSE(HasTable());
    EXPECT_FALSE(EntryShown(0, 1));
    EXPECT_EQ(g_borderStyles[1][0], 20);        // the screen's button colours are gone again
}

TEST_F(HallOfFameScreen, AFullNameFitsATableThatLeavesNoRoom) {
    Font *narrow = g_mainFont;
    Font *wide = Fnt_UseSolid(8, 8);
    HallOfFameEntry e{};
    Type("abcde");
    Press(KEY_ENTER);
    // Glyphs of 8 pixels and the -40 passed here leave the name no room on the line, yet all five
    // letters must be taken, the most its six bytes can hold.
    HallOfFame_EnterName(&e, 0, -40);
    EXPECT_STREQ(e.name, "abcde");
    // Both the main and the current font go back to the old one before the wide font is freed, or
    // they would point at freed memory.
    g_mainFont = narrow;
    Font_SetCurrent(narrow);
    Font_Free(wide);
}
