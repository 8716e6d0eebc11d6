#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them inside a private network
# namespace (they let the library search): the library's, then the desktop
# program's on the offscreen platform. Prints "name: value" lines.
#   ./bench.sh            full run (about two minutes)
#   ./bench.sh --short    quick run, as CI does
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench --target lulib-bench lulib-client-bench >/dev/null
tests/netns-run.sh build-bench/bench/lulib-bench "$@"
exec env QT_QPA_PLATFORM=offscreen tests/netns-run.sh build-bench/bench/client/lulib-client-bench "$@"
