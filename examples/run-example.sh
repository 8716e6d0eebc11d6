#!/usr/bin/env bash
# Builds the C host lulib-example and the simulators lulib-sim in build/ (or
# LULIB_BUILD_DIR), then runs the example beside simulated controllers of
# every family, both in one private network namespace: its search finds
# them there and reaches nothing else. Arguments go to the example (the
# models to search for). --help says what it does and builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${LULIB_BUILD_DIR:-build}

if [ "${1:-}" = --inside-namespace ]; then
    shift
    source scripts/demo-simulators.sh
    start_demo_simulators "$BUILD/tests/sim/lulib-sim"
    # Nothing of the simulators is kept: the example's output is the point.
    trap 'stop_demo_simulators; rm -rf "$demo_dir"' EXIT
    LULIB_SERIAL_PORTS="$demo_serial_ports" "$BUILD/examples/lulib-example" "$@"
    exit
fi

if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    cat <<'TEXT'
Usage: examples/run-example.sh [models]

Installs the Debian packages it needs (as ./run.sh does), builds the C host
lulib-example (examples/lulib_example.c) and the simulators lulib-sim in
build/, then runs the example inside one private network namespace beside
simulated controllers: ENLUX at 10.77.0.11, HVLUX at 10.77.0.12, ENLU4 at
10.77.0.13, and LU1, LU6 and an HVLUX on serial lines (pseudo-terminals,
given to it in LULIB_SERIAL_PORTS). The example searches for the models
given, as "LU1,ENLUX" ("*", every model, when none are given), and lists
what it finds. Nothing it sends leaves the machine.
TEXT
    exit 0
fi

scripts/install-dependencies.sh
# A configured folder configures itself again when it needs to.
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target lulib-example lulib-sim
exec tests/netns-run.sh examples/run-example.sh --inside-namespace "$@"
