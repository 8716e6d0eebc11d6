#!/usr/bin/env bash
# Builds everything in build/ and starts the example host of the library.
# The host searches the network, so it runs in a private network namespace
# of its own (tests/netns-run.sh): nothing it sends leaves the machine.
# Arguments go to the host (a list of models, e.g. "ENLUX,LU1").
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja
cmake --build build
exec tests/netns-run.sh build/examples/lulib-example "$@"
