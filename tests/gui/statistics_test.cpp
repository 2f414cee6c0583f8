/*
 * Checks the end-of-mission score as a number and the statistics screen by the pixels it leaves.
 * The score tests build a small world, set the play time and call Stats_ComputeScore directly. The
 * screen tests script the key presses by tick before calling Stats_ShowMissionResults, which runs
 * until a key ends it, and then measure the bars on screen 0. Most of them block the hall of fame
 * so that its screen does not replace the bars; the last lets it run and reads the entry back from
 * its file.
 */
#include "gui/statistics.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/halloffame.h"
#include "gui/palette.h"
#include "gui/widget.h"
#include "world/house.h"
#include "world/object.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"
#include "tools/fame_writer.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "tools/world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Minute n begins after (n - 1) * 3600 ticks, and the extra 59 ticks do not start another. For 30
// minutes that is 104459 ticks after the start. Minutes must be at least 1, as 0 would wrap the
// unsigned product and put the clock before the start.
void SetPlayTime(uint32_t minutes) {
    g_scenarioStartTick = 1000;
    g_timerGame = 1000 + (minutes - 1) * 3600 + 59;
}

}  // namespace

TEST(StatsScore, StructuresCreditsAndAFastWinAddToTheScore) {
    ASSERT_TRUE(TestScreens_Init());
    struct Case {
        int16_t scenarioScore;
        uint16_t campaign;
        uint32_t minutes;
        uint16_t total;
    } cases[] = {
        {100, 2, 30, 100 + 4 + 10 + 60},
        {-50, 2, 30, 0 + 4 + 10 + 60},   // a negative score counts as 0, the rest still adds
        {100, 2, 100, 100 + 4 + 10},     // 90 is not above 100 minutes: no bonus
        {100, 2, 90, 100 + 4 + 10},
        {100, 0, 1, 100 + 4 + 10},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset(1);
        // All four cost the same, yet only the windtrap adds its 4; with the slabs and the wall it
        // would be 16.
        for (uint8_t type : {STRUCTURE_CONCRETE, STRUCTURE_CONCRETE4, STRUCTURE_WALL, STRUCTURE_WINDTRAP}) {
            g_structureTypeInfo[type].o.cost = 400;
            ASSERT_NE(WorldFixture_Structure(type, 1, 10 + type, 10), nullptr);
        }
        ASSERT_NE(WorldFixture_Structure(STRUCTURE_WINDTRAP, 2, 10, 20), nullptr);   // not the player's
        House_PoolGet(1)->credits = 1000;
        g_campaignId = c.campaign;
        SetPlayTime(c.minutes);
        uint16_t mine = 0, theirs = 0;
        EXPECT_EQ(Stats_ComputeScore(c.scenarioScore, 1, &mine, &theirs), c.total) << c.scenarioScore << " " << c.minutes;
        EXPECT_EQ(s_playMinutes, c.minutes);
    }
}

TEST(StatsScore, CarriedSpiceGoesToItsSideAndIsCapped) {
    ASSERT_TRUE(TestScreens_Init());
    WorldFixture_Reset(1);
    SetPlayTime(10);
    struct Load {
        uint8_t house;
        uint8_t load;
        bool offMap;
    } loads[] = {{1, 100, false}, {3, 50, false}, {2, 100, false}, {2, 20, true}, {4, 0, false}};
    int x = 5;
    for (const Load &l : loads) {
        Unit *u = WorldFixture_Unit(UNIT_HARVESTER, l.house, x, 5);
        ASSERT_NE(u, nullptr);
        u->load = l.load;
        if (l.offMap) Unit_TakeOffMap(u);
        x += 3;
    }
    Unit *quad = WorldFixture_Unit(UNIT_QUAD, 1, 30, 30);   // carries nothing that counts
    ASSERT_NE(quad, nullptr);
    quad->load = 100;
    uint16_t loadsBefore = g_loadInProgress;

    // Allies (house 3 stands with house 1) count for the player; the others'
    // 65000 + 840 passes 16 bits and is capped, not wrapped.
    uint16_t mine = 100, theirs = 65000;
    Stats_ComputeScore(0, 1, &mine, &theirs);
    // Spice counts 7 for each unit of load: 100 gives 700 for the player and 50 gives 350 for the
    // ally.
    EXPECT_EQ(mine, 100 + 700 + 350);
    // The cap is 65000 itself. Kept in 16 bits, the sum of 65840 would have wrapped to 304.
    EXPECT_EQ(theirs, 65000);
    // The search through the units may change this counter, but it has to come back as it was.
    EXPECT_EQ(g_loadInProgress, loadsBefore);
}

TEST(StatsScore, PatchedCostsStayBelowTheViewOnlyScore) {
    ASSERT_TRUE(TestScreens_Init());
    WorldFixture_Reset(1);
    SetPlayTime(1);
    g_structureTypeInfo[STRUCTURE_WINDTRAP].o.cost = 65535;
    for (int i = 0; i < 60; i++) ASSERT_NE(WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, i, 40), nullptr);
    House_PoolGet(1)->credits = 65535;
    g_campaignId = 9;
    uint16_t mine = 0, theirs = 0;
    // Sixty windtraps at about 655 each, the 32767, 655 for the credits and 404 for the time come
    // to some 73000, more than 16 bits hold. The total stops one below 0xFFFF.
    EXPECT_EQ(Stats_ComputeScore(32767, 1, &mine, &theirs), 0xFFFE);
}

namespace {

constexpr uint16_t KEY_ENTER = 43, KEY_SHIFT = 44;

// Prepares the files, strings and world the screen needs, with scenario 2 so that all three rows
// are shown. The statics measure the finished picture by colour: 255 is the player's bar and 209
// the other side's.
struct StatsScreen : testing::Test {
    // Owned here and deleted in TearDown. It stays null when SetUp stops early, which delete
    // accepts.
    FameScreenFiles *files = nullptr;
    void SetUp() override {
        ASSERT_TRUE(TestScreens_Init());
        files = new FameScreenFiles();
        WorldFixture_Reset(1);
        g_campaignId = 2;
        g_scenarioId = 2;
        SetPlayTime(20);
    }
    void TearDown() override { delete files; }
    // The hall of fame cannot write its table and so ends at once, leaving
    // the statistics on the display.
    void BlockTheTable() const { files->tree.mkdir(files->tree.personal + "/SAVEFAME.DAT.TMP"); }
    static void Press(uint32_t tick, uint16_t key) {
        InputScript_Press(tick, key);
    }
    // Counts over the whole screen row, so it gives a bar's length only where nothing else in that
    // row has the colour.
    static int Count(int y, uint8_t colour) {
        const uint8_t *row = GFX_GetScreenBuffer(0) + y * 320;
        int n = 0;
        for (int x = 0; x < 320; x++) n += row[x] == colour;
        return n;
    }
    static int First(int y, uint8_t colour) {
        const uint8_t *row = GFX_GetScreenBuffer(0) + y * 320;
        for (int x = 0; x < 320; x++)
            if (row[x] == colour) return x;
        return -1;
    }
    // The bar length L the labels leave, from where a bar on row y starts.
    static uint32_t BarLength(int y) {
        // The row needs a bar of the player's that is not empty, or First gives -1. A bar starting
        // at 100 leaves 242 - 81 = 161 columns.
        int left = First(y, 255);
        EXPECT_GT(left, 19);
        return static_cast<uint32_t>(242 - (left - 19));
    }
    // The columns of a bar of the value in a row whose larger value is max.
    static int Columns(uint32_t value, uint32_t max, uint32_t length) {
        // One column stands for step units and a started step counts in full. With max 1000 and
        // length 161 the step is 7, so 500 takes 72 columns and 1000 takes 143. A value of 0 takes
        // none, and the larger value never exceeds the length.
        uint32_t step = max / length + 1;
        return static_cast<int>((value + step - 1) / step);
    }
};

}  // namespace

TEST_F(StatsScreen, BarsCountUpToTheirValues) {
    BlockTheTable();
    Press(3000, InputScript_Key('x'));
    // Harvest 1000 / 500, units 0 / 0, structures 4000 / 30.
    Stats_ShowMissionResults(0, 0, 30, 4000, 1000, 500, 100, 1);
    // The screen must still be running when the key comes; had it ended earlier, the bars might
    // not have finished counting.
    ASSERT_GE(InputScript_Ticks(), 3000u);

    uint32_t length = BarLength(93);
    EXPECT_EQ(Count(93, 255), Columns(1000, 1000, length));
    EXPECT_EQ(Count(102, 209), Columns(500, 1000, length));
    // Both bars of a pair start in the same column, so their lengths can be compared by eye.
    EXPECT_EQ(First(102, 209), First(93, 255));
    // Both 0: no columns at all.
    EXPECT_EQ(Count(129, 255), 0);
    EXPECT_EQ(Count(138, 209), 0);
    EXPECT_EQ(Count(165, 255), Columns(4000, 4000, length));
    EXPECT_EQ(Count(174, 209), Columns(30, 4000, length));
    // The shadow of the last column.
    EXPECT_EQ(GFX_GetScreenBuffer(0)[99 * 320 + First(93, 255) + Count(93, 255)], 12);
}

TEST_F(StatsScreen, ValuesAboveTheCapDrawAtMostTheirBar) {
    BlockTheTable();
    Press(3000, InputScript_Key('x'));
    Stats_ShowMissionResults(65535, 65001, 0, 0, 0, 0, 0, 1);
    uint32_t length = BarLength(129);
    // Both values are above 65000 and are drawn as 65000, so the two bars come out equally long.
    EXPECT_EQ(Count(129, 255), Columns(65000, 65000, length));
    EXPECT_EQ(Count(138, 209), Columns(65000, 65000, length));
}

TEST_F(StatsScreen, TheFirstScenarioShowsTwoRows) {
    struct Case {
        uint16_t scenario;
        bool third;
    } cases[] = {{1, false}, {2, true}};
    BlockTheTable();
    for (const Case &c : cases) {
        g_scenarioId = c.scenario;
        GFX_ZeroScreen(0);
        // The ticks run on from one case to the next, so the key is set relative to the present
        // tick.
        Press(InputScript_Ticks() + 2000, InputScript_Key('x'));
        Stats_ShowMissionResults(0, 0, 5, 5, 0, 0, 0, 1);
        // The third row's background strip and its bar.
        uint8_t strip = GFX_GetScreenBuffer(0)[170 * 320 + 200];
        EXPECT_EQ(strip == FAME_PICTURE_ROW_FILL, c.third) << c.scenario;
        EXPECT_EQ(Count(165, 255) > 0, c.third) << c.scenario;
    }
}

TEST_F(StatsScreen, LabelsWiderThanTheScreenLeaveOneColumn) {
    std::vector<std::string> texts = FameWriter_Texts();
    texts[329] = std::string(100, 'Y');
    String_Uninit();
    String_LoadTable(StringFile_Build(texts), false, 0, -1);
    BlockTheTable();
    Press(3000, InputScript_Key('x'));
    Stats_ShowMissionResults(3, 7, 0, 0, 65000, 1, 0, 1);
    // With a length of 1 the step is 65001, so 65000 and 1 both round up to a single column.
    EXPECT_EQ(Count(93, 255), 1);
    EXPECT_EQ(Count(102, 209), 1);
    EXPECT_EQ(Count(129, 255), 1);
    EXPECT_GT(Count(92, 15), 0);   // the number box is shown
}

TEST_F(StatsScreen, EndsOnACharacterKeyAndEntersTheTotal) {
    House_PoolGet(1)->credits = 1000;
    g_campaignId = 1;
    SetPlayTime(1);
    // Shift has no character: only the 'x' ends the screen, and it is not
    // typed into the name.
    Press(1000, KEY_SHIFT);
    Press(1100, InputScript_Key('x'));
    Press(1200, InputScript_Key('a'));
    Press(1220, InputScript_Key('b'));
    Press(1240, KEY_ENTER);
    Press(1260, InputScript_Key('C'));
    // The hall of fame is not blocked here, so the keys after the 'x' go to its name entry until
    // Enter closes it.
    Stats_ShowMissionResults(0, 0, 0, 0, 0, 0, 300, 1);

    HallOfFameTable t;
    ASSERT_TRUE(HallOfFame_Load(&t));
    ASSERT_EQ(HallOfFame_Count(t), 1);
    EXPECT_STREQ(t.entries[0].name, "ab");
    // The 300 handed in, 10 for 1000 credits, and 45 - 1 = 44 for winning campaign 1 within a
    // minute.
    EXPECT_EQ(t.entries[0].score, 300 + 10 + 44);
    EXPECT_EQ(t.entries[0].houseId, 1);
    // The OR is 0 only if all three parts of colour 255 are, so that palette entry must end up
    // black.
    EXPECT_EQ(g_palette1[255 * 3] | g_palette1[255 * 3 + 1] | g_palette1[255 * 3 + 2], 0);
}
