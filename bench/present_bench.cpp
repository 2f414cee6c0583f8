// The display tick's redraw and present with each filter, as the game runs
// it: a cursor-sized change, and a whole-frame redraw (a palette change),
// at factors 2 to 4, onto SDL's dummy video driver (the software renderer).
#include "gui/gfx.h"
#include "video/video.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The fixed seed gives every filter and factor the same picture, so their times compare.
void DrawScenery(uint8_t *screen)
{
    uint32_t seed = 1;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = static_cast<uint8_t>(seed >> 16);
            // Blocks of 16 by 12 pixels in six indices, 0 to 200: at x = 20, y = 15, (7 + 3) % 6 *
            // 40 = 160.
            uint8_t block = static_cast<uint8_t>(((x / 16) * 7 + (y / 12) * 3) % 6 * 40);
            screen[y * 320 + x] = noise % 9 == 0 ? static_cast<uint8_t>(noise % 5) : block;
        }
    }
}

void RunTick(benchmark::State &state, int filter, bool whole)
{
    // Overwrite is 0, so a driver already set in the environment wins.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    int factor = static_cast<int>(state.range(0));
    if (!Video_Open(factor, filter) || !GFX_InitScreens()) {
        state.SkipWithError("the display does not open");
        return;
    }
    uint8_t colours[768];
    for (int i = 0; i < 768; i++) colours[i] = static_cast<uint8_t>((i * 37) & 63);
    Video_LoadPaletteRange(colours, 0, 256);
    // Needs the display opened above, since screen 0 has no frame without one.
    DrawScenery(GFX_GetScreenBuffer(0));
    // Shows the full picture before timing starts, so the rectangle case doesn't pay for the first
    // whole redraw.
    Video_PollAndPresent();
    for (auto _ : state) {
        if (whole) {
            // Loads the same colours again, which keeps the work equal in each iteration.
            Video_LoadPaletteRange(colours, 0, 256);
        } else {
            // Only marks the area; its pixels stay as they were.
            GFX_MarkDirty(0, 150, 90, 166, 106);
        }
        Video_PollAndPresent();
    }
    // Undone in reverse order, because the next benchmark or factor opens the display afresh.
    GFX_FreeScreens();
    Video_Close();
}

void BM_NearestRect(benchmark::State &state) { RunTick(state, 0, false); }
void BM_NearestWhole(benchmark::State &state) { RunTick(state, 0, true); }
void BM_Scale2xRect(benchmark::State &state) { RunTick(state, 1, false); }
void BM_Scale2xWhole(benchmark::State &state) { RunTick(state, 1, true); }
void BM_HqRect(benchmark::State &state) { RunTick(state, 2, false); }
void BM_HqWhole(benchmark::State &state) { RunTick(state, 2, true); }

}  // namespace

// Runs factors 2, 3 and 4, which RunTick reads as range(0).
BENCHMARK(BM_NearestRect)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestWhole)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale2xRect)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale2xWhole)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HqRect)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HqWhole)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);
