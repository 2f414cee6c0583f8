// Every Scale2x-family mode over a whole 320x200 frame of 32-bit pixels, as
// the display's "scale2x" filter runs it after a palette change.
#include "scale/scale2x.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

static std::vector<uint32_t> GameLikeFrame()
{
    // Blocks of a few colours with some noise, like terrain and units.
    std::vector<uint32_t> frame(320 * 200);
    uint32_t seed = 1;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            seed = seed * 1103515245 + 12345;
            uint32_t block = ((x / 16) * 7 + (y / 16) * 3) % 5;
            frame[y * 320 + x] = 0xFF000000u | (block * 0x303030u) | ((seed >> 16) % 11 == 0 ? 0x800000u : 0);
        }
    }
    return frame;
}

static void BM_ScaleRows(benchmark::State &state)
{
    uint32_t mode = (uint32_t)state.range(0);
    uint32_t wide = mode == 3 || mode == 303 ? 3 : mode == 4 || mode == 404 ? 4 : 2;
    uint32_t high = mode == 2 || mode == 202 ? 2 : mode == 3 || mode == 303 || mode == 203 ? 3 : 4;
    std::vector<uint32_t> src = GameLikeFrame();
    std::vector<uint32_t> dst(320 * wide * 200 * high);
    for (auto _ : state) {
        Scale_ScaleRows(mode, dst.data(), 320 * wide * 4, 0, src.data(), 320 * 4, 4, 320, 200, 0, 200);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleRows)->Arg(2)->Arg(202)->Arg(3)->Arg(303)->Arg(4)->Arg(404)->Arg(203)->Arg(204)->Unit(benchmark::kMillisecond);

