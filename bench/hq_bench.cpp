// hq2x, hq3x and hq4x over a whole 320x200 palettised frame, as the display's
// "hqx" filter runs them at every redraw, and the YUV table they need.
#include "scale/hq.h"
#include "scale/yuv.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

static std::vector<uint32_t> Palette()
{
    std::vector<uint32_t> pal(256);
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = (i * 7) & 63, g = (i * 13) & 63, b = (i * 29) & 63;
        pal[i] = 0xFF000000u | ((r * 65) >> 4) << 16 | ((g * 65) >> 4) << 8 | ((b * 65) >> 4);
    }
    return pal;
}

// Game-like: blocks of a few colours with some noise. Random: any index.
static std::vector<uint8_t> Frame(bool random)
{
    std::vector<uint8_t> frame(320 * 200);
    uint32_t seed = 1;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = (uint8_t)(seed >> 16);
            uint8_t block = (uint8_t)(((x / 16) * 7 + (y / 12) * 3) % 6 * 40);
            frame[y * 320 + x] = random ? noise : noise % 9 == 0 ? (uint8_t)(noise % 5) : block;
        }
    }
    return frame;
}

using Filter = void (*)(const uint8_t *, int32_t, void *, int32_t, int32_t, int32_t, const uint32_t *);

static void RunFilter(benchmark::State &state, Filter filter, int factor, bool random)
{
    Scale_BuildYuvTable();
    std::vector<uint32_t> pal = Palette();
    std::vector<uint8_t> src = Frame(random);
    std::vector<uint32_t> dst(320 * factor * 200 * factor);
    for (auto _ : state) {
        filter(src.data(), 320, dst.data(), 320 * factor * 4, 320, 200, pal.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Scale_FreeYuvTable();
}

static void BM_Hq2x(benchmark::State &state) { RunFilter(state, Scale_Hq2x, 2, state.range(0)); }
static void BM_Hq3x(benchmark::State &state) { RunFilter(state, Scale_Hq3x, 3, state.range(0)); }
static void BM_Hq4x(benchmark::State &state) { RunFilter(state, Scale_Hq4x, 4, state.range(0)); }
// Argument 0: game-like frame, 1: random indices.
BENCHMARK(BM_Hq2x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hq3x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hq4x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_BuildYuvTable(benchmark::State &state)
{
    for (auto _ : state) {
        Scale_BuildYuvTable();
        Scale_FreeYuvTable();
    }
}
BENCHMARK(BM_BuildYuvTable)->Unit(benchmark::kMillisecond);
