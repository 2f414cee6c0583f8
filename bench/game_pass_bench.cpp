// The whole game pass at full pools, as the program runs it at 60 Hz: the
// sample set's first mission started by the playing pass, the unit pool
// filled with units of both sides that keep moving across the map, and per
// 60 Hz frame two playing passes (the world loops and the drawing of what
// changed) and one display tick that redraws and presents through the
// chosen filter onto SDL's dummy video driver. Reported as microseconds per
// 60 Hz frame for each filter and factor; the clock is virtual, so no pass
// waits for a period. This benchmark writes the sample set with the fixture
// writers of tools/, so it links them.
#include "audio/driver.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/playing.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/widget.h"
#include "tools/sampledata.h"
#include "tools/virtual_timer.h"
#include "video/video.h"
#include "world/house.h"
#include "world/index.h"
#include "world/object.h"
#include "world/random.h"
#include "world/script.h"
#include "world/tables.h"
#include "world/unit.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

int s_factor, s_filter;
bool s_started, s_failed;

// Orders every unit standing still to a tile somewhere on the map.
void KeepMoving()
{
    for (uint16_t i = 0; i < g_unitCount; i++) {
        Unit *u = g_unitList[i];
        if (u == nullptr || u->action == ACTION_MOVE) continue;
        uint16_t tile = static_cast<uint16_t>(Random_LcgRange(4, 59) * 64 + Random_LcgRange(4, 59));
        Unit_SetMoveTarget(u, Index_Make(tile, INDEX_TILE));
        Unit_ChangeAction(u, ACTION_MOVE);
    }
}

// The program's start-up without sound, then the first mission of the
// first house, then the pool filled.
bool StartGame()
{
    static bench::TempDir tree("game_pass");
    if (!SampleData_Write(tree.dir + "/data") || chdir(tree.dir.c_str()) != 0) return false;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_voiceEnabled = 0;
    g_midiEnabled = 0;
    g_debugSkipDialogs = 1;
    if (!File_Init() || !Font_LoadAll()) return false;
    VirtualTimer_InstallPeriodic();
    Timer_Init();
    if (!Video_Open(s_factor, s_filter)) return false;
    Mouse_Init();
    Timer_Add(Timer_Tick, 16666, 0);
    if (!GFX_InitScreens()) return false;
    GFX_ZeroScreen(-1);
    Font_SetCurrent(g_mainFont);
    String_Init();
    Sprites_LoadAll();
    Timer_SetTimer(2, 1);
    Timer_SetTimer(1, 1);
    g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
    g_palette2 = static_cast<uint8_t *>(std::calloc(768, 1));
    g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
    File_ReadBlockFile(FILE_DIR_DATA, "IBM.PAL", g_palette1, 768);
    Video_LoadPaletteRange(g_palette1, 0, 256);
    GFX_SetPalette(g_palette1);
    g_shadeRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    g_lightRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    Draw_BuildBlendRemap(g_palette1, g_shadeRemap, 12, 85);
    Draw_BuildBlendRemap(g_palette1, g_lightRemap, 15, 85);
    Script_LoadProgram("TEAM.EMC", g_teamScript, g_teamCommandTable);
    Script_LoadProgram("BUILD.EMC", g_structureScript, g_structureCommandTable);
    Draw_BuildHouseRemap(5);
    g_gameWidgets = Widget_BuildList(g_gameWidgetTemplates);
    Game_AllocReadBuffer(20000);

    Random_SeedLcg(1);
    g_playerHouseId = HOUSE_BREVANOTH;
    g_campaignId = 0;
    g_scenarioId = 1;
    g_gameMode = 2;
    g_running = 1;
    Playing_Pass();
    if (g_gameMode != 1) return false;

    for (uint8_t h : {HOUSE_BREVANOTH, HOUSE_CALDARIS}) {
        House *house = House_PoolGet(h) != nullptr ? House_PoolGet(h) : House_PoolAllocate(h);
        if (house != nullptr) house->unitCountMax = UNIT_POOL_SIZE;
    }
    const uint8_t types[] = {UNIT_TANK, UNIT_TRIKE, UNIT_QUAD, UNIT_SOLDIER, UNIT_SIEGE_TANK, UNIT_LAUNCHER};
    g_loadInProgress++;
    for (int i = 0; i < 2000 && g_unitCount < UNIT_POOL_SIZE; i++) {
        uint16_t tile = static_cast<uint16_t>(Random_LcgRange(4, 59) * 64 + Random_LcgRange(4, 59));
        Unit_New(0xFFFF, i < 11 ? static_cast<uint8_t>(UNIT_CARRYALL) : types[i % 6], static_cast<uint8_t>(i % 2 == 0 ? HOUSE_BREVANOTH : HOUSE_CALDARIS),
                 Tile_PackedToCentre(tile), static_cast<uint8_t>(i * 37));
    }
    g_loadInProgress--;
    // Into the steady state where the units are spread out and moving.
    for (int frame = 0; frame < 600; frame++) {
        if (frame % 60 == 0) KeepMoving();
        Playing_Pass();
        Playing_Pass();
        Video_PollAndPresent();
    }
    return true;
}

// Another filter or factor: the display opened again over the same frame.
bool SwitchDisplay(int factor, int filter)
{
    std::vector<uint8_t> frame(GFX_GetScreenBuffer(0), GFX_GetScreenBuffer(0) + VIDEO_BUFFER_SIZE);
    Video_Close();
    s_factor = factor;
    s_filter = filter;
    if (!Video_Open(factor, filter) || !GFX_InitScreens()) return false;
    std::memcpy(GFX_GetScreenBuffer(0), frame.data(), frame.size());
    GFX_SetPalette(g_palette1);
    Video_LoadPaletteRange(g_palette1, 0, 256);
    return true;
}

// range(0): 0 nearest, 1 scale2x, 2 hqx; range(1): the factor.
void BM_GamePass(benchmark::State &state)
{
    int filter = static_cast<int>(state.range(0)), factor = static_cast<int>(state.range(1));
    if (!s_started && !s_failed) {
        s_factor = factor;
        s_filter = filter;
        s_started = StartGame();
        s_failed = !s_started;
    } else if (s_started && (factor != s_factor || filter != s_filter)) {
        s_started = SwitchDisplay(factor, filter);
        s_failed = !s_started;
    }
    if (s_failed) {
        state.SkipWithError("the first mission did not start");
        return;
    }
    uint32_t frames = 0;
    for (auto _ : state) {
        Playing_Pass();
        Playing_Pass();
        Video_PollAndPresent();
        if (++frames % 60 == 0) KeepMoving();
    }
    state.counters["units"] = g_unitCount;
}

}  // namespace

BENCHMARK(BM_GamePass)
    ->ArgsProduct({{0, 1, 2}, {2, 3, 4}})
    ->ArgNames({"filter", "factor"})
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);
