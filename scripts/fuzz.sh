#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz, writes the seed files
# and runs every target for SECONDS seconds on CORPUS/<target>. Stops with
# status 1 after the first target that finds a crash, a hang or a sanitizer
# report; the failing input is left in build/fuzz/artifacts/.
#   scripts/fuzz.sh SECONDS CORPUS [JOBS]
set -eu
cd "$(dirname "$0")/.."
seconds=$1
corpus=$2
jobs=${3:-4}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARMISOL_FUZZ=ON -DTARMISOL_TESTS=OFF -DTARMISOL_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
mkdir -p "$corpus" build/fuzz/artifacts
# The targets change their working directory: every path they get is absolute.
corpus=$(realpath "$corpus")
artifacts=$(realpath build/fuzz/artifacts)
./build/fuzz/fuzz_seeds "$corpus"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for target in "$PWD"/build/fuzz/targets/*; do
    name=$(basename "$target")
    mkdir -p "$corpus/$name"
    echo "== $name: ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$corpus/$name" >"build/fuzz/$name.log" 2>&1; then
        tail -n 60 "build/fuzz/$name.log"
        echo "== $name FAILED (log: build/fuzz/$name.log)"
        status=1
        break
    fi
    grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || true
done
exit $status
