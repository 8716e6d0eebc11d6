#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for a bounded
# time from its corpus in fuzz/corpus/<target>/. The corpus is copied first:
# what a run adds stays out of the tree. Fails when any target reports a
# crash, a leak, a time-out or a sanitizer finding; the inputs that did it are
# kept in build-fuzz/findings/<target>/ with the target's log.
#
#   fuzz/run-fuzzers.sh [--build-only]   (--build-only: build them, run none)
#
#   LULIB_FUZZ_SECONDS  seconds per target (default 60)
#   LULIB_FUZZ_JOBS     targets run at once (default: the number of cores)
#   LULIB_FUZZ_TARGETS  space-separated subset of the targets (default: all)
#   LULIB_FUZZ_SEED     libFuzzer's seed (default 1, so that a run repeats the
#                       same inputs and a green run stays green; 0: a new seed)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${LULIB_FUZZ_SECONDS:-60}
jobs=${LULIB_FUZZ_JOBS:-$(nproc)}
seed=${LULIB_FUZZ_SEED:-1}
build=build-fuzz
# One input may take this long before it counts as a hang.
input_timeout=10

# clang and its runtime package, which holds libFuzzer.
scripts/install-dependencies.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLULIB_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets
if [ "${1:-}" = --build-only ]; then
    exit 0
fi

targets=${LULIB_FUZZ_TARGETS:-$(ls fuzz/corpus)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
rm -rf "$findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

run_target() {
    local target=$1
    local corpus="$work/corpus/$target" artifacts="$work/artifacts/$target/" log="$work/$target.log"
    mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/
    local status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -seed="$seed" -timeout="$input_timeout" -rss_limit_mb=2048 \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || status=$?
    # A sanitizer report always fails the run, whatever the exit code says.
    if grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
        [ "$status" -ne 0 ] || status=1
    fi
    if [ "$status" -ne 0 ]; then
        mkdir -p "$findings/$target"
        cp "$log" "$findings/$target/"
        cp -r "$artifacts". "$findings/$target/" 2>/dev/null || true
    fi
    local runs
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')
    echo "$status" >"$work/$target.status"
    echo "fuzz_$target: exit $status, $runs inputs in ${seconds}s"
}

running=0
for target in $targets; do
    if [ ! -x "$build/fuzz/fuzz_$target" ]; then
        echo "fuzz_$target: no such target" >&2
        echo 1 >"$work/$target.status"
        continue
    fi
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=()
for target in $targets; do
    [ "$(cat "$work/$target.status" 2>/dev/null || echo 1)" = 0 ] || failed+=("$target")
done
if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs and logs in $findings/)" >&2
    for target in "${failed[@]}"; do
        [ -f "$findings/$target/$target.log" ] && tail -n 40 "$findings/$target/$target.log" >&2
    done
    exit 1
fi
echo "fuzzing: every target ran ${seconds}s without a finding"
