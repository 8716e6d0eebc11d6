#!/usr/bin/env bash
# Builds the benchmark in build-bench/ and runs it inside a private network
# namespace (it lets the library search). Prints "name: value" lines.
#   ./bench.sh            full run (about a minute)
#   ./bench.sh --short    quick run, as CI does
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench --target lulib-bench >/dev/null
exec tests/netns-run.sh build-bench/bench/lulib-bench "$@"
