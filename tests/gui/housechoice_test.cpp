/*
 * Runs the blocking house choice screen under scripted mouse and key input and checks the house it
 * returns. Start queues the rows and registers Observe, which samples g_playerHouseId into
 * s_houses while the screen runs. One test skips the dialogs and expects an immediate answer; the
 * other refuses one house, accepts another, then inspects the samples and the palettes left
 * behind.
 */
#include "gui/housechoice.h"

#include "audio/driver.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/widget.h"
#include "tools/advisor_fixture.h"
#include "tools/input_script.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The player's house as the screen left it, once a tick.
std::vector<uint32_t> s_houses;

void Observe()
{
    s_houses.push_back(g_playerHouseId);
}

struct HouseChoice : testing::Test {
    AdvisorFixture *fixture = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        fixture = new AdvisorFixture({{107, "Yes"}, {108, "No"}, {405, "Brevanoth."}, {445, "Caldaris."}, {485, "Vinta."}});
        g_voiceEnabled = 0;
        // House 5 is none of the houses picked below (0, 1 and 2), so a sample of 5 shows that the
        // choice had not yet been written to g_playerHouseId.
        g_playerHouseId = 5;
        g_mouseX = g_mouseY = 0;
        s_houses.clear();
    }
    void TearDown() override
    {
        InputScript_Stop();
        delete fixture;
    }
    void Start(std::initializer_list<InputScriptRow> rows)
    {
        InputScript_Start(rows, 4000);
        Timer_Add(Observe, 16666, 0);
    }
};

}  // namespace

TEST_F(HouseChoice, EachEmblemAndItsKeyPickItsHouse)
{
    g_debugSkipDialogs = 1;
    struct Case {
        uint16_t code, x;
        uint8_t house;
    };
    const Case cases[] = {
        {KEY_MOUSE_LEFT, 40, 1}, {KEY_MOUSE_LEFT, 150, 2}, {KEY_MOUSE_LEFT, 250, 0},   // left, middle, right
        {36, 0, 0}, {31, 0, 1}, {25, 0, 2},                                            // the keys H, A and O
    };
    for (const Case &c : cases) {
        // OR-ing a code that is not constant gives an int, which a braced list will not narrow,
        // hence the cast.
        Start({{30, c.code, c.x, 100}, {31, static_cast<uint16_t>(c.code | INPUT_RELEASE), c.x, 100}});
        EXPECT_EQ(HouseChoice_Run(), c.house) << c.code << " " << c.x;
        EXPECT_LT(InputScript_Ticks(), 100u);   // taken at once: no presentation, no question
        // The run can end on the press, so the script is stopped and the queue emptied before a
        // leftover release reaches the next case.
        InputScript_Stop();
        Input_Flush();
    }
}

TEST_F(HouseChoice, NoReturnsToTheEmblemsAndYesTakesTheHouse)
{
    // House 0 by its key, the advisor presents it, "No"; then house 2, "Yes".
    Start({{30, 36, 0, 0}, {31, 36 | INPUT_RELEASE, 0, 0},
           {400, InputScript_Key('N'), 0, 0}, {401, static_cast<uint16_t>(InputScript_Key('N') | INPUT_RELEASE), 0, 0},
           {600, 25, 0, 0}, {601, 25 | INPUT_RELEASE, 0, 0},
           {1000, InputScript_Key('Y'), 0, 0}, {1001, static_cast<uint16_t>(InputScript_Key('Y') | INPUT_RELEASE), 0, 0}});
    EXPECT_EQ(HouseChoice_Run(), 2);
    EXPECT_GE(InputScript_Ticks(), 1000u);

    // The advisor spoke as house 5 while it presented the houses.
    ASSERT_GT(s_houses.size(), 500u);
    // Sample 300 lies between the first pick at tick 30 and the "No" at 400, sample 800 between
    // the second pick at 600 and the "Yes" at 1000.
    EXPECT_EQ(s_houses[300], 5u);
    EXPECT_EQ(s_houses[800], 5u);
    EXPECT_EQ(g_palette1[0], ADVISOR_FIXTURE_IBM);
    EXPECT_EQ(g_palette1[767], ADVISOR_FIXTURE_IBM);
    // Draw_BuildHouseRemap overwrites g_houseRemap, so the table the screen left must be copied
    // first.
    uint8_t remap[256];
    std::memcpy(remap, g_houseRemap, sizeof(remap));
    Draw_BuildHouseRemap(2);
    EXPECT_EQ(std::memcmp(remap, g_houseRemap, sizeof(remap)), 0);
    EXPECT_EQ(g_displayedPalette[3 * 100], 0);   // left faded to black
}
