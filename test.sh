#!/usr/bin/env bash
# Builds everything twice, normally in build/ and with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and runs every test in both,
# then runs the fuzz targets. Fails when anything fails.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
jobs=$(nproc)
status=0

# Called as a condition, so errexit does not hold inside: chain the steps.
run_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" &&
        cmake --build "$dir" &&
        (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

run_build build || status=1
run_build build-asan -DLULIB_SANITIZE=ON || status=1
# Every fuzz target for a minute from its corpus, as many at once as there
# are cores (fuzz/run-fuzzers.sh, in build-fuzz/).
fuzz/run-fuzzers.sh || status=1
exit $status
