#include "gui/halloffame.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"
#include "tools/fame_writer.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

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
    EXPECT_FALSE(tree.exists(tree.personal + "/SAVEFAME.TMP"));
    Bytes onDisk = tree.read(tree.personal + "/SAVEFAME.DAT");
    ASSERT_EQ(onDisk.size(), 128u);
    HallOfFameTable back;
    ASSERT_TRUE(HallOfFame_Load(&back));
    EXPECT_STREQ(back.entries[0].name, "P0");
    EXPECT_EQ(back.entries[1].score, 25);
    EXPECT_EQ(HallOfFame_Count(back), 2);
    File_Uninit();
}

TEST(HallOfFameFile, DamagedFilesAreReadSafely) {
    struct Case {
        const char *what;
        Bytes file;
        int count;
    };
    Bytes allFF(128, 0xFF);
    Bytes shortFile = FameWriter_Scrambled(FameWriter_Plain({{"AB", 300, 6, 2, 1}, {"CD", 200, 5, 1, 0},
                                                             {"EF", 100, 3, 1, 0}}));
    shortFile.resize(40);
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
        TempTree tree;
        ASSERT_TRUE(File_Init());
        tree.write(tree.personal + "/SAVEFAME.DAT", c.file);
        HallOfFameTable t;
        ASSERT_TRUE(HallOfFame_Load(&t)) << c.what;
        EXPECT_EQ(HallOfFame_Count(t), c.count) << c.what;
        for (const HallOfFameEntry &e : t.entries) {
            EXPECT_LT(std::strlen(e.name), 6u) << c.what;
            EXPECT_LT(e.rankIndex, HALLOFFAME_RANK_COUNT) << c.what;
        }
        File_Uninit();
    }
}

TEST(HallOfFameFile, ViewingWithoutAFileCreatesNone) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    HallOfFame_Present(HALLOFFAME_VIEW_ONLY);
    EXPECT_FALSE(tree.exists(tree.personal + "/SAVEFAME.DAT"));
    File_Uninit();
}

namespace {

constexpr uint16_t KEY_ENTER = 43, KEY_A = 31, KEY_B = 50, KEY_SPACE = 61;

struct HallOfFameName : testing::Test {
    Font *font = nullptr;
    void SetUp() override {
        ASSERT_TRUE(TestScreens_Init());
        font = Fnt_UseSolid(8, 6);
        ASSERT_NE(font, nullptr);
        Text_Printf(nullptr, 0, 0, 0, 0, 0x20);
    }
    void TearDown() override {
        g_mainFont = nullptr;
        Font_Free(font);
        GFX_FreeScreens();
    }
    // Each key pressed and let go at tick 1, in order.
    static void Type(const std::vector<uint16_t> &keys) {
        Input_ClearKeyMap();
        InputScript_Start({});
        for (uint16_t key : keys) InputScript_Add({{1, key, 0, 0}, {1, static_cast<uint16_t>(key | 0x800), 0, 0}});
    }
};

}  // namespace

TEST_F(HallOfFameName, TrailingBlanksAreDroppedAndAnEmptyNameIsAskedAgain) {
    HallOfFameEntry e{};
    // Enter on an empty box asks again; a narrow table still leaves room.
    Type({KEY_ENTER, KEY_B, KEY_A, KEY_SPACE, KEY_SPACE, KEY_ENTER});
    HallOfFame_EnterName(&e, 2, -40);
    InputScript_Stop();
    Input_Flush();
    EXPECT_STREQ(e.name, "ba");
}

TEST_F(HallOfFameName, AWinnersScoreIsEnteredAndStored) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    tree.write(tree.personal + "/SAVEFAME.DAT", FameWriter_Scrambled(FameWriter_Plain({{"OLD", 900, 9, 3, 1}})));
    g_playerHouseId = 2;
    g_campaignId = 5;
    Type({KEY_A, KEY_B, KEY_ENTER});
    HallOfFame_Present(1000);
    InputScript_Stop();
    Input_Flush();
    HallOfFameTable t;
    ASSERT_TRUE(HallOfFame_Load(&t));
    ASSERT_EQ(HallOfFame_Count(t), 2);
    EXPECT_STREQ(t.entries[0].name, "ab");
    EXPECT_EQ(t.entries[0].score, 1000);
    EXPECT_EQ(t.entries[0].houseId, 2);
    EXPECT_EQ(t.entries[0].campaignStep, 5);
    EXPECT_EQ(t.entries[0].rankIndex, 10);
    EXPECT_STREQ(t.entries[1].name, "OLD");
    File_Uninit();
}
