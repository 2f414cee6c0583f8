// Two versions of one piece of work timed in the same run, interleaved (the
// order swapped every iteration so that neither always runs on a warm or a
// cold cache): the benchmark's time is the new version's, and the counters
// give both in milliseconds and the ratio old / new.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

template <class Old, class New>
void RunAgainstOld(benchmark::State &state, Old old, New now)
{
    double oldSeconds = 0, newSeconds = 0;
    bool oldFirst = false;
    auto timed = [](auto &work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        double o, n;
        if (oldFirst) {
            o = timed(old);
            n = timed(now);
        } else {
            n = timed(now);
            o = timed(old);
        }
        oldFirst = !oldFirst;
        oldSeconds += o;
        newSeconds += n;
        state.SetIterationTime(n);
    }
    double count = static_cast<double>(state.iterations());
    if (count == 0 || newSeconds == 0) return;
    state.counters["old_ms"] = oldSeconds / count * 1e3;
    state.counters["new_ms"] = newSeconds / count * 1e3;
    state.counters["ratio"] = oldSeconds / newSeconds;
}

}  // namespace bench
