#include "gui/strategicmap.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/region_writer.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The fixture's six regions: column r of the map area is region r.
constexpr uint8_t BACKGROUND = REGIONFIXTURE_TOLMRGN;
constexpr uint8_t ARROW_COLOUR = REGIONFIXTURE_ARROW_COLOUR;
constexpr uint16_t KEY_ESC = 110;
constexpr int PIECE_Y = REGIONFIXTURE_PIECE_Y;
constexpr int ARROW_Y = REGIONFIXTURE_ARROW_Y;

int RegionX(int region) { return RegionFixture_ColumnX(region); }
int PieceX(int region) { return RegionX(region) + 5; }
int ArrowX(int region) { return RegionX(region) + 12; }
RegionArrowRow Arrow(int region, int arrow = 0) { return RegionFixture_Arrow(region, arrow); }
RegionFile StandardRegions() { return RegionFixture_SixRegions(); }
std::vector<RegionRect> StandardClickMap() { return RegionFixture_SixColumns(); }

// A press and its release, so that the next press is no repeat.
void Press(uint32_t tick, uint16_t key, uint16_t x = 0, uint16_t y = 0)
{
    InputScript_Add({{tick, key, x, y}, {tick + 1, static_cast<uint16_t>(key | 0x800), x, y}});
}

void ClickRegion(uint32_t tick, int region, uint16_t key = 65) { Press(tick, key, RegionX(region) + 2, 60); }

// The display as it stood at one tick of the script.
uint32_t s_snapTick;
Bytes s_snap;

void Snap_Tick()
{
    if (InputScript_Ticks() == s_snapTick) {
        const uint8_t *screen = GFX_GetScreenBuffer(0);
        s_snap.assign(screen, screen + 64000);
    }
}

uint8_t SnapPixel(int x, int y) { return s_snap.at(y * 320 + x); }

uint16_t Owner(int region) { return Read_LE16(g_regionTable + 2 * region); }

struct StrategicMapScreen : testing::Test {
    TempTree tree;
    Font *font = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        font = TestScreens_OpenModal(8, 6);
        ASSERT_NE(font, nullptr);
        Bytes palette = Palette_Test();
        std::memcpy(g_palette1, palette.data(), 768);
        g_playerHouseId = 0;
        g_settings.language = LANGUAGE_ENGLISH;
        g_playedRegions = 0;
        RegionFixture_InstallSprites();
        WriteRegions(StandardRegions(), StandardClickMap());
        Restart();
    }
    // A fresh script, for each run of the screen.
    static void Restart()
    {
        Timer_Remove(Snap_Tick);
        InputScript_Stop();
        Input_Flush();
        Input_ClearKeyMap();
        InputScript_Start({}, 6000);
        Timer_Add(Snap_Tick, 16666, 0);
        s_snapTick = 0;
        s_snap.clear();
        g_playedRegions = 0;
    }
    void TearDown() override
    {
        Timer_Remove(Snap_Tick);
        InputScript_Stop();
        Input_Flush();
        File_Uninit();
        TestScreens_CloseModal(font);
        Sprites_FreeAll();
        GFX_FreeScreens();
    }
    void WriteRegions(const RegionFile &regions, const std::vector<RegionRect> &clickMap,
                      const char *name = "data/REGIONH.INI")
    {
        File_Uninit();
        RegionFixture_WriteFiles(tree, name, regions, clickMap);
        ASSERT_TRUE(File_Init());
    }
};

}  // namespace

TEST_F(StrategicMapScreen, StepZeroLeadsToTheFirstScenarioAndDrawsNothing)
{
    for (int screen = 0; screen <= 2; screen++) Screen_FillCanary(screen, 0x5A);
    EXPECT_EQ(StrategicMap_Present(0, 0), 1);
    EXPECT_EQ(InputScript_Ticks(), 0u);
    for (int screen = 0; screen <= 2; screen++) {
        const uint8_t *buffer = GFX_GetScreenBuffer(static_cast<ScreenId>(screen));
        EXPECT_EQ(std::count(buffer, buffer + 64000, 0x5A), 64000) << screen;
    }
}

TEST_F(StrategicMapScreen, AVictoryShowsTheConquestsAndAClickChoosesTheNextScenario)
{
    s_snapTick = 1499;
    Press(1400, 65, 2, 2);                  // outside the map area
    ClickRegion(1450, 5);                   // a region no entry offers
    ClickRegion(1500, 6);                   // the second entry
    EXPECT_EQ(StrategicMap_Present(2, 1), 6);
    EXPECT_EQ(g_playedRegions, 1u << 6);

    // Step 1's owners in the table; the conquests of step 2 are only drawn.
    EXPECT_EQ(Owner(1), 0);
    EXPECT_EQ(Owner(2), 1);
    for (int r : {3, 4, 5, 6}) EXPECT_EQ(Owner(r), 0xFFFF) << r;

    ASSERT_FALSE(s_snap.empty());
    struct { int region; uint8_t colour; } pieces[] = {
        {1, 144}, {2, 160}, {3, 144}, {5, 208}, {4, BACKGROUND}, {6, BACKGROUND},
    };
    for (const auto &p : pieces) {
        EXPECT_EQ(SnapPixel(PieceX(p.region), PIECE_Y), p.colour) << p.region;
        EXPECT_EQ(SnapPixel(PieceX(p.region) + 19, PIECE_Y + 9), p.colour) << p.region;
    }
    // The offered arrows in the player's colours, each from its own sprite.
    EXPECT_EQ(SnapPixel(ArrowX(4), ARROW_Y), ARROW_COLOUR);
    EXPECT_EQ(SnapPixel(ArrowX(6) + 15, ARROW_Y + 15), ARROW_COLOUR + 1);
    EXPECT_EQ(SnapPixel(ArrowX(3), ARROW_Y), ARROW_COLOUR);
    EXPECT_EQ(SnapPixel(ArrowX(5), ARROW_Y), BACKGROUND);
    // The end leaves a black display and the arrow colours as they were; a
    // cursor shape that an earlier screen set is lifted to read it.
    Cursor_HideLocked();
    const uint8_t *display = GFX_GetScreenBuffer(0);
    EXPECT_EQ(std::count(display, display + 64000, 0), 64000);
    Cursor_ShowLocked();
    EXPECT_EQ(std::memcmp(g_palette1 + 3 * 251, Palette_Test().data() + 3 * 251, 12), 0);
}

std::vector<uint32_t> s_arrowTurns;
uint8_t s_arrowRed;
void NoteArrowTurn()
{
    if (g_displayedPalette[3 * 251] == s_arrowRed) return;
    s_arrowRed = g_displayedPalette[3 * 251];
    s_arrowTurns.push_back(InputScript_Ticks());
}

// While the choice is awaited the arrow colours turn every 8 ticks: a turn
// is due once the clock is past the time set 7 ticks ahead.
TEST_F(StrategicMapScreen, ArrowColoursTurnEveryEightTicks)
{
    s_arrowTurns.clear();
    s_arrowRed = g_displayedPalette[3 * 251];
    Timer_Add(NoteArrowTurn, 16666, 0);
    ClickRegion(1500, 6);
    EXPECT_EQ(StrategicMap_Present(2, 1), 6);
    Timer_Remove(NoteArrowTurn);
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < s_arrowTurns.size(); i++) {
        if (s_arrowTurns[i] >= 1468 && s_arrowTurns[i] < 1500) gaps.push_back(s_arrowTurns[i] - s_arrowTurns[i - 1]);
    }
    EXPECT_EQ(gaps, std::vector<uint32_t>(4, 8));
}

TEST_F(StrategicMapScreen, PlayedRegionsAreOfferedOnlyWhileANewOneRemains)
{
    // Vinta's data files carry its file letter.
    g_playerHouseId = 2;
    WriteRegions(StandardRegions(), StandardClickMap(), "data/REGIONO.INI");
    struct Case {
        uint32_t played;
        int ignored, chosen;
        uint16_t key, result;
        uint32_t playedAfter;
    } cases[] = {
        // Entries 4, 6 and 3 of step 2; only 3 is new.
        {1u << 4 | 1u << 6, 4, 3, 65, 2 + 3 + 2, 1u << 4 | 1u << 6 | 1u << 3},
        // All played: offered again with their bits cleared; others stay.
        {1u << 4 | 1u << 6 | 1u << 3 | 1u << 20, 5, 6, 66, 1 + 3 + 2, 1u << 6 | 1u << 20},
    };
    for (const Case &c : cases) {
        Restart();
        s_snapTick = 1499;
        g_playedRegions = c.played;
        ClickRegion(1500, c.ignored, 65);
        ClickRegion(1550, c.chosen, c.key);
        EXPECT_EQ(StrategicMap_Present(2, 0), c.result) << c.played;
        EXPECT_EQ(g_playedRegions, c.playedAfter) << c.played;
        ASSERT_FALSE(s_snap.empty());
        EXPECT_EQ(SnapPixel(ArrowX(c.chosen), ARROW_Y + 8) >= ARROW_COLOUR, true) << c.played;
        if (c.ignored != 5) {
            EXPECT_EQ(SnapPixel(ArrowX(c.ignored), ARROW_Y + 8), BACKGROUND) << c.played;
        }
    }
}

TEST_F(StrategicMapScreen, TheFrameCarriesThePlayersEmblemTitleAndColours)
{
    // Vinta's emblem block at column 1, row 24 and the French title at
    // column 1, row 96; the rest in house colour 144.
    Bytes frame(64000, 144);
    for (int y = 0; y < 40; y++) std::fill_n(&frame[(24 + y) * 320 + 8], 56, uint8_t{5});
    for (int y = 0; y < 24; y++) std::fill_n(&frame[(96 + y) * 320 + 8], 304, uint8_t{6});
    g_playerHouseId = 2;
    g_settings.language = LANGUAGE_FRENCH;
    WriteRegions(StandardRegions(), StandardClickMap(), "data/REGIONO.INI");
    File_Uninit();
    tree.write("data/MAPMACH.CPS", Cps_Write(frame, 4));
    ASSERT_TRUE(File_Init());
    s_snapTick = 1499;
    ClickRegion(1500, 4);
    EXPECT_EQ(StrategicMap_Present(2, 0), 5);
    ASSERT_FALSE(s_snap.empty());
    for (int x : {0, 55, 264, 319}) {
        EXPECT_EQ(SnapPixel(x, 152), 5) << x;
        EXPECT_EQ(SnapPixel(x, 191), 5) << x;
    }
    EXPECT_EQ(SnapPixel(8, 0), 6);
    EXPECT_EQ(SnapPixel(311, 23), 6);
    EXPECT_EQ(SnapPixel(4, 100), 176);     // remapped to the player's band
    EXPECT_EQ(SnapPixel(60, 196), 176);
}

TEST_F(StrategicMapScreen, AVictoryAnimatesItsStepWhileADefeatOnlyPaintsIt)
{
    for (uint8_t won : {1, 0}) {
        Restart();
        ClickRegion(1500, 2);
        EXPECT_EQ(StrategicMap_Present(3, won), 0 + 6 + 2);
        EXPECT_EQ(Owner(1), 0);
        EXPECT_EQ(Owner(3), 0);
        EXPECT_EQ(Owner(5), 4);
        EXPECT_EQ(Owner(4), won ? 0xFFFF : 2) << int(won);
        // Either way region 4 stands on screen 1 in Vinta's colours.
        GFX_SelectScreen(1);
        EXPECT_EQ(GFX_ReadPixel(PieceX(4) + 3, PIECE_Y + 3), 176) << int(won);
        EXPECT_EQ(GFX_ReadPixel(PieceX(6) + 3, PIECE_Y + 3), BACKGROUND) << int(won);
        GFX_SelectScreen(0);
    }
}

namespace {

// The tick at which the first victory's screen ends, with Esc pressed at
// the given ticks and the map clicked every 20 ticks. Esc at 60 falls into
// the introduction's first line, at 350 into the wait before the first
// conquest's line (a key during a dissolve is flushed after it).
uint32_t IntroductionTicks(std::initializer_list<uint32_t> escapes)
{
    StrategicMapScreen::Restart();
    for (uint32_t t : escapes) Press(t, KEY_ESC);
    for (uint32_t t = 100; t < 5000; t += 20) ClickRegion(t, 3);
    EXPECT_EQ(StrategicMap_Present(1, 1), 2);
    return InputScript_Ticks();
}

}  // namespace

TEST_F(StrategicMapScreen, EscapeShortensTheScreenAndASecondOneRestoresThePace)
{
    uint32_t normal = IntroductionTicks({});
    uint32_t fast = IntroductionTicks({60});
    uint32_t restored = IntroductionTicks({60, 350});
    EXPECT_LT(fast + 100, normal);
    EXPECT_GT(restored, fast + 50);
}

TEST_F(StrategicMapScreen, ASecondTextLineWaitsNinetyTicksAfterTheFirst)
{
    // The lit pixels of one row through the text in the strip under the map.
    auto lit = [] {
        GFX_SelectScreen(0);
        int count = 0;
        for (int x = 64; x < 256; x++) count += GFX_ReadPixel(x, 170) == 12;
        return count;
    };
    // The wait between lines lives for the whole run: let an earlier line's pass.
    const uint32_t rested = g_timerGUI + 91;
    while (g_timerGUI < rested) Timer_WaitForTick();
    uint32_t start = g_timerGUI;
    StrategicMap_ScrollInText("ABCDEF");
    uint32_t first = g_timerGUI;
    int plain = lit();
    StrategicMap_ScrollInText("%s%n%x");
    uint32_t second = g_timerGUI;
    EXPECT_GE(first - start, 39u);
    EXPECT_LT(first - start, 60u);
    EXPECT_GE(second - first, 90u + 39u);
    EXPECT_LT(second - first, 90u + 60u);
    // A data text is no format: all six characters are drawn.
    EXPECT_GT(plain, 0);
    EXPECT_EQ(lit(), plain);
}

TEST_F(StrategicMapScreen, OwnerListsWriteOnlyRegionsOfTheTable)
{
    RegionFile regions = StandardRegions();
    regions.steps[0].owners = {{1, {0, 7, 99, -1, 65537, 65536 + 2, 6}}};
    WriteRegions(regions, StandardClickMap());
    Sprites_PrepareRegionData();
    Bytes after(g_regionTable + 14, g_regionTable + 14 + 400);
    StrategicMap_FetchRegionOwners(1, 1);
    EXPECT_EQ(Owner(6), 1);
    for (int r = 1; r <= 5; r++) EXPECT_EQ(Owner(r), 0xFFFF) << r;
    EXPECT_EQ(Bytes(g_regionTable + 14, g_regionTable + 14 + 400), after);
}

TEST_F(StrategicMapScreen, HostileRegionFilesNeitherCrashNorHang)
{
    struct Case {
        const char *what;
        void (*edit)(RegionFile &, std::vector<RegionRect> &);
        uint16_t result;
    } cases[] = {
        {"regions past the count, sprites past the table, huge positions",
         [](RegionFile &s, std::vector<RegionRect> &) {
             s.steps[0].owners = {{0, {9, 300, -2, 1}}, {1, {40000}}};
             s.steps[1].owners = {{0, {3, 1000}}};
             s.steps[1].arrows = {{9, 0, 0, 0}, {6, 30000, 32767, -32768}, {6, -5, -30000, 30000}};
             s.pieces = {{1, 30000, -30000}, {3, -32768, 32767}, {6, -20, -30}};
         },
         1 + 3 + 2},
        {"no region offered", [](RegionFile &s, std::vector<RegionRect> &) { s.steps[1].arrows.clear(); }, 0 + 3 + 2},
        {"offered regions missing from the click map",
         [](RegionFile &s, std::vector<RegionRect> &m) {
             s.steps[1].arrows = {Arrow(6), {0, 0, 0, 0}, {300, 0, 0, 0}};
             m.pop_back();
         },
         0 + 3 + 2},
        {"malformed entries and keys",
         [](RegionFile &s, std::vector<RegionRect> &) {
             s.steps[1] = {2, {}, {}, {},
                           "REG1=abc\r\nREG2=6,0,9\r\nREG3=6,0,20,100\r\nBre=,,,x,3,\r\nKel=5\r\n"
                           "ENGTXT3=%n%n%s\r\n\r\n[PIECES]\r\n3=0,0\r\n5=1\r\n6=x,y\r\n"};
         },
         2 + 3 + 2},
        {"a count that does not fit", [](RegionFile &s, std::vector<RegionRect> &) { s.totalRegions = "65535"; }, 0},
        {"no count", [](RegionFile &s, std::vector<RegionRect> &) { s.totalRegions = "many"; }, 0},
    };
    for (const Case &c : cases) {
        RegionFile regions = StandardRegions();
        std::vector<RegionRect> map = StandardClickMap();
        c.edit(regions, map);
        WriteRegions(regions, map);
        Restart();
        for (uint32_t t = 1000; t < 5000; t += 50) ClickRegion(t, 6);
        EXPECT_EQ(StrategicMap_Present(2, 1), c.result) << c.what;
    }
}
