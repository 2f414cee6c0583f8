#include "frame/timer.h"
#include "gui/dissolve.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "tools/capture.h"
#include "tools/gfx_fixtures.h"
#include "tools/test_screens.h"
#include "tools/virtual_timer.h"
#include "video/video.h"
#include "world/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// What a display tick would see: each palette shown, in order.
std::vector<Bytes> s_shown;
std::vector<Bytes> s_frames;
void WatchScreen3()
{
    const uint8_t *s = GFX_GetScreenBuffer(3);
    Bytes now(s + 20 * 320, s + 28 * 320);
    if (s_frames.empty() || s_frames.back() != now) s_frames.push_back(now);
}
void WatchPalette()
{
    Bytes now(g_displayedPalette, g_displayedPalette + 768);
    if (s_shown.empty() || s_shown.back() != now) s_shown.push_back(now);
}

struct Timed : testing::Test {
    Bytes palette1 = Bytes(768, 0);
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        VirtualTimer_Install(17);
        Timer_Add(Timer_Tick, 16666, 0);
        Timer_Init();
        Timer_SetTimer(1, 1);
        memset(g_displayedPalette, 0, sizeof(g_displayedPalette));
        s_shown.clear();
        g_palette1 = palette1.data();
    }
    void TearDown() override
    {
        g_palette1 = nullptr;
        Timer_Uninit();
        GFX_FreeScreens();
    }
};

}  // namespace

TEST_F(Timed, SetPaletteSendsChangesAndWarnsWhenThereAreNone) {
    Bytes p(768, 0);
    p[3 * 17 + 1] = 40;
    GFX_SetPalette(p.data());
    EXPECT_EQ(Bytes(g_displayedPalette, g_displayedPalette + 768), p);
    StderrCapture capture;
    GFX_SetPalette(p.data());
    EXPECT_EQ(capture.text(), "Useless GFX_SetPalette() call\n");
}

TEST_F(Timed, SetPaletteSendsOnlyTheChangedRange) {
    // The display shows black everywhere while the cache believes grey: what
    // is sent becomes visible in the display's colour table.
    Bytes black(768, 0), grey(768, 10);
    Video_LoadPaletteRange(black.data(), 0, 256);
    memcpy(g_displayedPalette, grey.data(), 768);
    Bytes p = grey;
    p[3 * 17] = 40;
    GFX_SetPalette(p.data());
    EXPECT_NE(TestScreens_DisplayColour(17), TestScreens_DisplayColour(16));
    EXPECT_EQ(TestScreens_DisplayColour(16), 0xFF000000u);
    EXPECT_EQ(TestScreens_DisplayColour(18), 0xFF000000u);

    p[3 * 3] = 20;
    p[3 * 200 + 2] = 30;
    GFX_SetPalette(p.data());   // 3 to 200: the grey between them is sent too
    EXPECT_EQ(TestScreens_DisplayColour(2), 0xFF000000u);
    EXPECT_EQ(TestScreens_DisplayColour(4), 0xFF282828u);
    EXPECT_EQ(TestScreens_DisplayColour(199), 0xFF282828u);
    EXPECT_EQ(TestScreens_DisplayColour(201), 0xFF000000u);
}

TEST_F(Timed, FadeReachesItsTargetInTheExpectedSteps) {
    Bytes target(768, 0);
    target[0] = 63;   // D = 63
    target[5] = 10;
    Timer_Add(WatchPalette, 0, 0);
    uint32_t start = g_timerSleep;
    Draw_FadeToPalette(target.data(), 60);
    // Step 3 a time: 21 palettes, each about 2.85 ticks.
    EXPECT_EQ(s_shown.size(), 21u);
    EXPECT_EQ(s_shown.back(), target);
    EXPECT_NEAR(static_cast<int>(g_timerSleep - start), 60, 2);

    s_shown.clear();
    start = g_timerSleep;
    Draw_FadeToPalette(target.data(), 30);    // already shown
    Draw_FadeToPalette(nullptr, 30);
    EXPECT_EQ(g_timerSleep, start);
    EXPECT_TRUE(s_shown.empty());
}

TEST_F(Timed, ColourCyclingFollowsTheSelectionMode) {
    // Colours that no step between two of them can pass through.
    const uint8_t rgb[][4] = {{5, 0, 0, 63}, {6, 63, 63, 0}, {10, 30, 5, 30}, {12, 0, 63, 63}, {13, 63, 0, 0}, {15, 0, 63, 0}};
    for (auto &c : rgb) memcpy(&palette1[3 * c[0]], c + 1, 3);
    memcpy(g_displayedPalette, palette1.data(), 768);
    // The named colours an entry shows over time, each change once.
    auto runFor = [&rgb](int ticks, int colour) {
        std::vector<uint8_t> seen;
        for (int i = 0; i < ticks; i++) {
            Timer_WaitForTick();
            Draw_CyclePaletteColours();
            uint8_t now = 0;
            for (auto &c : rgb) {
                if (memcmp(g_palette1 + 3 * colour, c + 1, 3) == 0) now = c[0];
            }
            if (seen.empty() || (now != 0 && seen.back() != now)) seen.push_back(now);
        }
        return seen;
    };

    g_selectionType = 0;
    g_selectedStructureHealthy = 0;
    EXPECT_TRUE(runFor(200, 255) == std::vector<uint8_t>{0});
    g_selectionType = 2;
    g_placementValid = -2;
    std::vector<uint8_t> pulse = runFor(400, 255);
    ASSERT_GE(pulse.size(), 5u);
    // The targets live for the whole run: the first is 15 after start-up, or
    // the one an earlier placement left; then 13 and 5 in turn.
    EXPECT_TRUE(pulse[1] == 15 || pulse[1] == 13 || pulse[1] == 5) << int(pulse[1]);
    for (size_t i = 2; i < pulse.size(); i++) EXPECT_TRUE(pulse[i] == 13 || pulse[i] == 5) << int(pulse[i]);

    std::vector<uint8_t> blink = runFor(300, 239);
    ASSERT_GE(blink.size(), 3u);
    for (size_t i = 1; i < blink.size(); i++) EXPECT_NE(blink[i], blink[i - 1]);
    for (uint8_t v : blink) EXPECT_TRUE(v == 15 || v == 6);
    g_selectedStructureHealthy = 1;
    runFor(70, 239);
    EXPECT_TRUE(runFor(300, 239) == std::vector<uint8_t>{15});
    g_selectedStructureHealthy = 0;

    std::vector<uint8_t> glow = runFor(600, 223);
    for (size_t i = 1; i < glow.size(); i++) EXPECT_TRUE(glow[i] == 12 || glow[i] == 10);
    EXPECT_GE(glow.size(), 3u);
}

TEST(Remaps, BlendAndHouseTables) {
    Bytes p(768, 0);
    for (int i = 0; i < 256; i++) p[3 * i] = static_cast<uint8_t>(i % 64);   // 64 apart repeat
    uint8_t out[256];
    Draw_BuildBlendRemap(p.data(), out, 10, 256);   // f = 0: each colour to its nearest twin
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 193);      // 65, 129, 193 tie: the last wins; 1 itself is skipped
    EXPECT_EQ(out[193], 129);
    EXPECT_EQ(out[10], 202);     // the target colour may map to itself, but later twins win
    Draw_BuildBlendRemap(p.data(), out, 10, 254);   // f = 127: almost the target
    EXPECT_EQ(out[30] % 64, 11);   // 30 - (20 * 127 >> 7)

    Draw_BuildHouseRemap(2);
    EXPECT_EQ(g_houseRemap[146], 178);
    EXPECT_EQ(g_houseRemap[151], 151);
    EXPECT_EQ(g_houseRemap[143], 143);
    Draw_BuildHouseRemap(0);
    for (int i = 0; i < 256; i++) ASSERT_EQ(g_houseRemap[i], i);
}

TEST_F(Timed, BlockDissolveCopiesEveryBlockOnce) {
    for (int s = 0; s < 4; s++) Screen_FillCanary(s, static_cast<uint8_t>(0xA0 + s));
    uint8_t *s2 = GFX_GetScreenBuffer(2);
    for (int i = 0; i < 64000; i++) s2[i] = static_cast<uint8_t>(i % 251);
    Random_SeedLcg(99);
    uint32_t start = g_timerSleep;
    Draw_DissolveBlocks(0, 0, 0, 0, 40, 200, 2, 0);
    EXPECT_EQ(memcmp(GFX_GetScreenBuffer(0), s2, 64000), 0);
    // 25 one-tick sleeps, each waiting until the counter passes now + 1.
    EXPECT_NEAR(static_cast<int>(g_timerSleep - start), 50, 2);

    // Height 1: no row pair, nothing copied; an oversized request is clamped.
    Screen_FillCanary(1, 0xA1);
    Draw_DissolveBlocks(0, 0, 0, 0, 40, 1, 2, 1);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(GFX_GetScreenBuffer(1)[i], 0xA1);
    Draw_DissolveBlocks(2, 0, 2, 0, 90, 500, 2, 3);
    for (int i = 64000; i < GFX_GetScreenBytes(3); i++) ASSERT_EQ(GFX_GetScreenBuffer(3)[i], 0xA3);
}

TEST_F(Timed, PixelDissolveIsRepeatableAndRestoresTheSelection) {
    uint8_t *s1 = GFX_GetScreenBuffer(1);
    for (int i = 0; i < 64000; i++) s1[i] = static_cast<uint8_t>(1 + i % 200);
    Timer_Add(WatchScreen3, 0, 0);
    std::vector<Bytes> firstRun;
    Bytes first;
    for (int round = 0; round < 2; round++) {
        Screen_FillCanary(3, 0xA3);
        s_frames.clear();
        Random_SeedLcg(5);
        Draw_DissolvePixels(10, 20, 30, 8, 1, 3, 0, false);
        if (round == 0) {
            firstRun = s_frames;
            first.assign(GFX_GetScreenBuffer(3), GFX_GetScreenBuffer(3) + 64000);
        }
    }
    EXPECT_EQ(s_frames, firstRun);      // the same scatter, pass by pass
    EXPECT_GE(firstRun.size(), 8u);     // one pass after another, not at once
    for (int y = 20; y < 28; y++) {
        for (int x = 10; x < 40; x++) ASSERT_EQ(first[y * 320 + x], s1[y * 320 + x]);
    }
    EXPECT_EQ(first[19 * 320 + 10], 0xA3);

    // All-zero source with the skip flag: nothing changes, but each pass marks.
    GFX_SelectScreen(2);
    Screen_FillCanary(0, 0xA0);
    memset(s1, 0, 64000);
    GFX_ClearDirty(0);
    Draw_DissolvePixels(0, 0, 16, 4, 1, 0, 1, true);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(GFX_GetScreenBuffer(0)[i], 0xA0);
    EXPECT_EQ(GFX_IsDirty(0), 1);
    EXPECT_EQ(GFX_SelectScreen(-1), 2);
}
