#!/usr/bin/env bash
# Runs every test program of a build whole, its tests in a shuffled order, the
# way a developer runs one: all tests in one process, so that whatever a test
# leaves behind meets the tests after it. The programs run side by side, each
# under a timeout that ends it (TERM, then KILL five seconds later). Prints the
# seed; a failing program is named with its seed, its failed tests and the
# command that repeats its run. Exits 1 when any program failed.
#   scripts/test-binaries.sh BUILD_DIR [JOBS]
# The order follows from the commit checked out, so a run on a clone of it
# takes the same order as this one; outside a git checkout it is random.
# TEST_SEED=N repeats an earlier order (1 to 99999); TEST_TIMEOUT=S changes the
# timeout of each program (default 600 seconds).
set -eu
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-4}
commit=$(git rev-parse --short=7 HEAD 2>/dev/null || true)
if [ -n "$commit" ]; then
    default_seed=$((0x$commit % 99999 + 1))
else
    default_seed=$((RANDOM % 99999 + 1))
fi
seed=${TEST_SEED:-$default_seed}
limit=${TEST_TIMEOUT:-600}
# Programs that take longer than a few seconds whole run once; the others
# run twice, the second time in another order.
once=" tests_gui tests_frame tests_e2e "

logs="$build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

programs=()
for program in "$build"/tests/tests_*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
if [ ${#programs[@]} -eq 0 ]; then
    echo "No test programs in $build/tests" >&2
    exit 1
fi

echo "== Test programs whole and shuffled, seed $seed (repeat with TEST_SEED=$seed)"

# One program: its log, then its exit status in NAME.status.
run_one() {
    local program=$1 name args
    name=$(basename "$program")
    args=(--gtest_shuffle --gtest_random_seed="$seed")
    case "$once" in
        *" $name "*) ;;
        *) args+=(--gtest_repeat=2) ;;
    esac
    echo "$program ${args[*]}" >"$logs/$name.command"
    local start=$SECONDS status=0
    timeout -k 5 "$limit" "$program" "${args[@]}" >"$logs/$name.log" 2>&1 || status=$?
    echo "$status" >"$logs/$name.status"
    if [ "$status" -eq 0 ]; then
        echo "   $name passed ($((SECONDS - start)) s)"
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "   $name TIMED OUT after $limit s"
    else
        echo "   $name FAILED with status $status ($((SECONDS - start)) s)"
    fi
}

running=0
for program in "${programs[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$program" &
    running=$((running + 1))
done
wait

failed=0
for program in "${programs[@]}"; do
    name=$(basename "$program")
    status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
    [ "$status" -eq 0 ] && continue
    failed=1
    echo
    echo "== $name FAILED (status $status, seed $seed); log: $logs/$name.log"
    grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$logs/$name.log" | grep -v ', listed below' | sort -u || true
    echo "-- last lines:"
    tail -n 30 "$logs/$name.log"
    echo "-- repeat with: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $(cat "$logs/$name.command")"
done
if [ "$failed" -ne 0 ]; then
    echo
    echo "== Test programs whole and shuffled FAILED, seed $seed"
    exit 1
fi
echo "== Every test program passed whole and shuffled, seed $seed"
