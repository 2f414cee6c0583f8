// Screens between the missions on the sample data set: each screen run on
// its own over the files start-up loads, driven through the input queue,
// with a picture of what it showed written into the build directory.
#include "frame/file.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "frame/game_scenario.h"
#include "gui/font.h"
#include "gui/gui.h"
#include "gui/viewport.h"
#include "world/script.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/strategicmap.h"
#include "tests/e2e/sample_tree.h"
#include "tools/input_script.h"
#include "tools/png_writer.h"
#include "tools/test_screens.h"
#include "tools/sampledata.h"
#include "world/house.h"
#include "world/tables.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct SampleScreens : TempTree {
    explicit SampleScreens(uint8_t house)
    {
        SampleData_Link(*this);
        EXPECT_TRUE(TestScreens_Init());
        EXPECT_TRUE(File_Init());
        String_Init();
        EXPECT_TRUE(Font_LoadAll());
        Font_SetCurrent(g_mainFont);
        Sprites_LoadAll();
        if (g_palette1 == nullptr) g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
        if (g_palette2 == nullptr) g_palette2 = static_cast<uint8_t *>(std::calloc(768, 1));
        if (g_workPalette == nullptr) g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
        File_ReadBlockFile(FILE_DIR_DATA, "IBM.PAL", g_palette1, 768);
        Game_AllocReadBuffer(20000);
        g_playerHouseId = house;
        ::mkdir(TARMISOL_SHOT_DIR, 0755);
    }
    // Ends as the program does, so that a run started after it (forked from
    // this process) finds nothing allocated.
    ~SampleScreens() { Game_Shutdown(); }
    static std::string Shot(const std::string &name) { return std::string(TARMISOL_SHOT_DIR) + "/" + name + ".png"; }
};

// Clicks on a point every 100 ticks, so that one of them comes while the
// screen waits for the choice.
void KeepClicking(uint16_t x, uint16_t y, uint32_t until)
{
    for (uint32_t tick = 100; tick < until; tick += 100) {
        InputScript_Add({{tick, 65, x, y}, {tick + 1, 65 | 0x800, x, y}});
    }
}

// Keeps the last picture of the screen that was not black (a screen fades
// out and clears the display before it returns).
std::string s_shotPath;
void LastPicture_Tick()
{
    static uint32_t count;
    if (s_shotPath.empty() || ++count % 30 != 0) return;
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    int lit = 0;
    for (int i = 0; i < 64000; i += 97) lit += screen[i] != 0 && g_displayedPalette[3 * screen[i]] + g_displayedPalette[3 * screen[i] + 1] != 0;
    if (lit > 20) Png_WriteScreen(s_shotPath);
}

}  // namespace

// After each won step the map offers the next region; choosing it leads to
// the scenario that the campaign holds for that step.
TEST(SampleScreens, TheStrategicMapLeadsToTheCampaignsNextScenario)
{
    for (int step : {1, 4, 8}) {
        SampleScreens screens(HOUSE_CALDARIS);
        const int region = step + 1;
        const uint16_t x = static_cast<uint16_t>(8 + ((region - 1) % 3) * 101 + 50);
        const uint16_t y = static_cast<uint16_t>(24 + ((region - 1) / 3) * 40 + 20);
        InputScript_Start({}, 20000);
        KeepClicking(x, y, 20000);
        s_shotPath = SampleScreens::Shot("strategic-map-step" + std::to_string(step));
        Timer_Add(LastPicture_Tick, 1000000 / 60, 1);
        uint16_t scenario = StrategicMap_Present(static_cast<uint16_t>(step), 1);
        Timer_Remove(LastPicture_Tick);
        InputScript_Stop();
        EXPECT_EQ(scenario, g_sampleScenarioNumbers[step]) << "step " << step;
    }
}

// The first mission's game screen: the sidebar picture, the map drawn from
// the sample tile set with the bases and units on it, and the minimap.
TEST(SampleScreens, TheGameScreenShowsTheFirstMission)
{
    SampleScreens screens(HOUSE_BREVANOTH);
    ASSERT_GT(Script_LoadProgram("TEAM.EMC", g_teamScript, g_teamCommandTable), 0u);
    ASSERT_GT(Script_LoadProgram("BUILD.EMC", g_structureScript, g_structureCommandTable), 0u);
    Game_LoadScenario(HOUSE_BREVANOTH, 1);
    GFX_SetPalette(g_palette1);
    GUI_SetSelectionMode(4);
    GUI_PaintInterface(0);
    for (int i = 0; i < 3; i++) GUI_FrameUpdate(0);
    Png_WriteScreen(SampleScreens::Shot("game-screen"));
    // The Const Yard's tiles show in the view (its house colour band).
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    int houseColoured = 0;
    for (int y = 40; y < 200; y++) {
        for (int x = 0; x < 240; x++) houseColoured += screen[y * 320 + x] >= 0x90 && screen[y * 320 + x] <= 0x96;
    }
    EXPECT_GT(houseColoured, 1000);
}
