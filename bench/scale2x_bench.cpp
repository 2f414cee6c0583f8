// Every Scale2x-family mode over a whole 320x200 frame of 32-bit pixels, as
// the display's "scale2x" filter runs it after a palette change, against the
// filters as they were (bench/before_filters.h); and each mode in 8 and 16
// bits.
#include "scale/scale2x.h"
#include "bench/bench_frame.h"
#include "bench/bench_ratio.h"
#include "bench/before_filters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t Wide(uint32_t mode) { return mode == 3 || mode == 303 ? 3 : mode == 4 || mode == 404 ? 4 : 2; }
uint32_t High(uint32_t mode) { return mode == 2 || mode == 202 ? 2 : mode == 3 || mode == 303 || mode == 203 ? 3 : 4; }

// range(0): the mode; range(1): bytes per pixel.
void BM_ScaleRows(benchmark::State &state)
{
    uint32_t mode = static_cast<uint32_t>(state.range(0));
    uint32_t size = static_cast<uint32_t>(state.range(1));
    std::vector<uint32_t> argb = bench::GameFrameArgb();
    std::vector<uint8_t> src(320 * 200 * size);
    for (size_t i = 0; i < argb.size(); i++) {
        // The narrower formats keep the colour's distinctions in their bits.
        uint32_t c = argb[i];
        uint32_t v = size == 4 ? c : size == 2 ? (c >> 8 & 0xF800) | (c >> 5 & 0x7E0) | (c >> 3 & 0x1F) : (c >> 16 ^ c >> 8 ^ c) & 0xFF;
        for (uint32_t b = 0; b < size; b++) src[i * size + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    uint32_t pitch = 320 * Wide(mode) * size;
    std::vector<uint8_t> dst(static_cast<size_t>(pitch) * 200 * High(mode)), old(dst.size());
    bench::RunAgainstOld(
        state,
        [&] {
            before::Scale_ScaleRows(mode, old.data(), pitch, 0, src.data(), 320 * size, size, 320, 200, 0, 200);
            benchmark::DoNotOptimize(old.data());
            benchmark::ClobberMemory();
        },
        [&] {
            Scale_ScaleRows(mode, dst.data(), pitch, 0, src.data(), 320 * size, size, 320, 200, 0, 200);
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
    if (dst != old) state.SkipWithError("the output differs from the old filter's");
}

}  // namespace

BENCHMARK(BM_ScaleRows)
    ->ArgsProduct({{2, 3, 4, 203, 204}, {4}})
    ->ArgsProduct({{2, 3, 4}, {1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
