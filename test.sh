#!/usr/bin/env bash
# Builds everything twice, normally in build/ and with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and runs every test in both,
# then runs the fuzz targets (build-fuzz/). Fails when anything fails. Ends
# with the time each phase took.
#
# A tree's tests mostly wait for simulated devices (on two cores they keep
# them an eighth busy), so they run two for each core, with the next
# CPU-bound phase beside them at the lowest priority: the sanitizer build
# beside the normal tests, the fuzz build and the fuzzing beside the
# sanitizer's tests. The cases whose point is their time (label "timing")
# run between the two, one at a time in each tree and with no build beside
# them. --help says what it does and builds nothing; an argument it does not
# know is refused the same way, with exit status 2.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    cat <<'TEXT'
Usage: ./test.sh [--help | -h]

Installs the Debian packages that building and testing need (with apt-get,
through sudo when not root; nothing when they are installed), then:
  1. builds build/ and runs its tests, two for each core, while build-asan/
     (AddressSanitizer and UndefinedBehaviorSanitizer) builds beside them;
  2. runs the timing-labelled cases of both builds, with no build beside them;
  3. runs build-asan/'s tests while build-fuzz/ builds and each fuzz target
     runs for its minute (fuzz/run-fuzzers.sh).
Ends with the time each phase took; fails when any build, test or fuzz
target fails. From a fresh clone it takes about 20 minutes on two cores and
7 on eight. The tests that search or send run in private network
namespaces: nothing leaves the machine.
TEXT
}

# It takes no argument but these: a mistyped one must not start the long run.
if [ $# -gt 0 ]; then
    if [ "$1" = --help ] || [ "$1" = -h ]; then
        usage
        exit 0
    fi
    echo "test.sh: unknown argument: '$1'" >&2
    usage >&2
    exit 2
fi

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
    printf '%-48s %3d:%02d  %s\n' "$name" $((took / 60)) $((took % 60)) \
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

# beside NAME COMMAND...: runs COMMAND (a build or the fuzzing, called NAME)
# in the background at the lowest priority, beside the tests that follow;
# end_beside waits for it, shows its output and fails when it failed.
beside() {
    local name=$1
    shift
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        timed "$name (beside tests)" "$@"
    ) >"$logs/beside.log" 2>&1 &
    beside_pid=$!
}
end_beside() {
    local result=0
    wait "$beside_pid" || result=$?
    cat "$logs/beside.log"
    return "$result"
}

# The timing cases of each built tree. Each case runs alone in its tree; with
# four cores or more the two trees' cases run at once, each with two cores.
timing_tests() {
    local dirs=() dir
    if $built; then dirs+=(build); fi
    if $asan_built; then dirs+=(build-asan); fi
    if [ "$jobs" -lt 4 ] || [ "${#dirs[@]}" -lt 2 ]; then
        for dir in "${dirs[@]}"; do
            timed "$dir: timing tests" run_tests "$dir" -L timing || status=1
        done
        return
    fi
    local pids=()
    for dir in "${dirs[@]}"; do
        timed "$dir: timing tests (both trees at once)" run_tests "$dir" -L timing \
            >"$logs/timing-$dir.log" 2>&1 &
        pids+=($!)
    done
    local i
    for i in "${!dirs[@]}"; do
        wait "${pids[$i]}" || status=1
        cat "$logs/timing-${dirs[$i]}.log"
    done
}

# Every fuzz target for a minute from its corpus, as many at once as there
# are cores (fuzz/run-fuzzers.sh).
fuzz() {
    timed "build-fuzz: build" fuzz/run-fuzzers.sh --build-only || return 1
    timed "build-fuzz: fuzzing" fuzz/run-fuzzers.sh
}

asan=(build_tree build-asan -DLULIB_SANITIZE=ON)

built=true
asan_built=true
if timed "build: build" build_tree build; then
    beside "build-asan: build" "${asan[@]}"
    timed "build: tests but timing" run_tests build -LE timing || status=1
    end_beside || asan_built=false
else
    built=false
    timed "build-asan: build" "${asan[@]}" || asan_built=false
fi
if ! $built || ! $asan_built; then
    status=1
fi
timing_tests
if $asan_built; then
    beside "build-fuzz: build and fuzzing" fuzz
    timed "build-asan: tests but timing" run_tests build-asan -LE timing || status=1
    end_beside || status=1
else
    fuzz || status=1
fi

echo
echo "Time per phase, on $jobs cores:"
sed 's/^/  /' "$logs/phases"
total=$((SECONDS - started))
printf '  %-48s %3d:%02d\n' "all" $((total / 60)) $((total % 60))
exit $status
