// hq2x, hq3x and hq4x over a whole 320x200 palettised frame, as the display's
// "hqx" filter runs them at every redraw, against the filters as they were
// (bench/before_filters.h); and the YUV table they need.
#include "scale/hq.h"
#include "scale/yuv.h"
#include "bench/bench_frame.h"
#include "bench/bench_ratio.h"
#include "bench/before_filters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Filter = void (*)(const uint8_t *, int32_t, void *, int32_t, int32_t, int32_t, const uint32_t *);

void RunFilter(benchmark::State &state, Filter now, Filter old, int factor)
{
    Scale_BuildYuvTable();
    std::vector<uint32_t> palette = bench::GamePalette();
    std::vector<uint8_t> src = bench::GameFrame(state.range(0) != 0);
    std::vector<uint32_t> dst(320 * factor * 200 * factor), before(dst.size());
    int32_t pitch = 320 * factor * 4;
    bench::RunAgainstOld(
        state,
        [&] {
            old(src.data(), 320, before.data(), pitch, 320, 200, palette.data());
            benchmark::DoNotOptimize(before.data());
            benchmark::ClobberMemory();
        },
        [&] {
            now(src.data(), 320, dst.data(), pitch, 320, 200, palette.data());
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
    if (dst != before) state.SkipWithError("the output differs from the old filter's");
    Scale_FreeYuvTable();
}

void BM_Hq2x(benchmark::State &state) { RunFilter(state, Scale_Hq2x, before::Scale_Hq2x, 2); }
void BM_Hq3x(benchmark::State &state) { RunFilter(state, Scale_Hq3x, before::Scale_Hq3x, 3); }
void BM_Hq4x(benchmark::State &state) { RunFilter(state, Scale_Hq4x, before::Scale_Hq4x, 4); }

void BM_BuildYuvTable(benchmark::State &state)
{
    for (auto _ : state) {
        Scale_BuildYuvTable();
        Scale_FreeYuvTable();
    }
}

}  // namespace

// Argument 0: the game-like frame, 1: random indices.
BENCHMARK(BM_Hq2x)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hq3x)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hq4x)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildYuvTable)->Unit(benchmark::kMillisecond);
