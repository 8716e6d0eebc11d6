#!/usr/bin/env bash
# Runs a command while N busy loops keep the machine's cores loaded, to see
# whether the tests hold on a busy machine; the loops end with the command.
#   scripts/load-test.sh [-n N] COMMAND [ARGS...]
#   scripts/load-test.sh -n 8 ./test.sh
# N defaults to the number of cores. The command's exit status is returned.
set -uo pipefail

loops=$(nproc)
if [[ ${1:-} == -n ]]; then
    loops=$2
    shift 2
fi
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [-n N] COMMAND [ARGS...]" >&2
    exit 2
fi

pids=()
stop_loops() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait "${pids[@]}" 2>/dev/null
}
trap stop_loops EXIT
trap 'exit 130' INT TERM

for ((i = 0; i < loops; ++i)); do
    sh -c 'while :; do :; done' &
    pids+=($!)
done
echo "load-test: $loops busy loops running beside: $*" >&2

start=$(date +%s)
"$@"
status=$?
echo "load-test: '$*' ended with $status after $(($(date +%s) - start)) s" >&2
exit $status
