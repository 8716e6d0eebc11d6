#!/usr/bin/env bash
# Builds everything twice, normally in build/ and with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and runs every test in both,
# then runs the fuzz targets (build-fuzz/). Fails when anything fails. Ends
# with the time each phase took.
#
# A tree's tests mostly wait for simulated devices (on two cores they keep
# them an eighth busy), so they run two for each core, and the next build
# runs beside them at the lowest priority; the cases whose point is their
# time (label "timing") run after it, alone.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
jobs=$(nproc)
test_jobs=$((2 * jobs))
status=0
started=$SECONDS
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs a phase and notes its time and outcome for the summary.
timed() {
    local name=$1
    shift
    local start=$SECONDS result=0
    "$@" || result=$?
    local took=$((SECONDS - start))
    printf '%-36s %3d:%02d  %s\n' "$name" $((took / 60)) $((took % 60)) \
        "$([ "$result" -eq 0 ] && echo ok || echo FAILED)" >>"$logs/phases"
    return "$result"
}

build_tree() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir"
}

run_tests() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j"$test_jobs" "$@")
}

# test_beside DIR NAME COMMAND...: the tests of DIR with COMMAND (the next
# build, called NAME) beside them; its output follows theirs. Fails when
# COMMAND fails; a failed test sets the status.
test_beside() {
    local dir=$1 name=$2
    shift 2
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        timed "$name (beside tests)" "$@" >"$logs/beside.log" 2>&1
    ) &
    local beside=$! result=0
    timed "$dir: tests but timing" run_tests "$dir" -LE timing || status=1
    wait "$beside" || result=$?
    cat "$logs/beside.log"
    timed "$dir: timing tests" run_tests "$dir" -L timing || status=1
    return "$result"
}

asan=(build_tree build-asan -DLULIB_SANITIZE=ON)
# Every fuzz target for a minute from its corpus, as many at once as there
# are cores (fuzz/run-fuzzers.sh).
fuzz_build=(fuzz/run-fuzzers.sh --build-only)

asan_built=true
if timed "build: build" build_tree build; then
    test_beside build "build-asan: build" "${asan[@]}" || asan_built=false
else
    status=1
    timed "build-asan: build" "${asan[@]}" || asan_built=false
fi
fuzz_built=true
if $asan_built; then
    test_beside build-asan "build-fuzz: build" "${fuzz_build[@]}" || fuzz_built=false
else
    status=1
    timed "build-fuzz: build" "${fuzz_build[@]}" || fuzz_built=false
fi
if $fuzz_built; then
    timed "build-fuzz: fuzzing" fuzz/run-fuzzers.sh || status=1
else
    status=1
fi

echo
echo "Time per phase, on $jobs cores:"
sed 's/^/  /' "$logs/phases"
total=$((SECONDS - started))
printf '  %-36s %3d:%02d\n' "all" $((total / 60)) $((total % 60))
exit $status
