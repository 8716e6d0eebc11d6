#!/usr/bin/env bash
# Runs examples/run-example.sh, the README's command, against this build
# tree: the example must list every simulated controller at its address or
# pseudo-terminal, and leave neither the simulators nor their folder behind.
set -euo pipefail
root=$1
build=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

failed=0
result=0
LULIB_BUILD_DIR=$build "$root/examples/run-example.sh" >"$out" 2>&1 || result=$?
if [ "$result" -ne 0 ]; then
    echo "FAIL: examples/run-example.sh exited with $result"
    failed=1
fi
demo='/tmp/lulib-demo\.[^/,]+'
for expected in "^6 controller\(s\) found$" \
    "^ *[0-9]+\. Brivona LU1, .* on $demo/lu1," \
    "^ *[0-9]+\. Brivona LU6, .* on $demo/lu6," \
    "^ *[0-9]+\. Brivona HVLU1, .* on $demo/hvlux," \
    "^ *[0-9]+\. Brivona ENLU1, .* on 10\.77\.0\.11," \
    "^ *[0-9]+\. Brivona HVLU1, .* on 10\.77\.0\.12," \
    "^ *[0-9]+\. Brivona ENLU4, .* on 10\.77\.0\.13,"; do
    if ! grep -Eq "$expected" "$out"; then
        echo "FAIL: no line matches: $expected"
        failed=1
    fi
done
dir=$(grep -Eom1 "$demo" "$out" || true)
if [ -n "$dir" ] && [ -e "$dir" ]; then
    echo "FAIL: the simulators' folder $dir is left behind"
    failed=1
fi
if [ -n "$dir" ] && pgrep -f -- "$dir" >/dev/null; then
    echo "FAIL: the simulators still run:"
    pgrep -af -- "$dir"
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "Its output:"
    sed 's/^/    /' "$out"
    exit 1
fi
echo "examples/run-example.sh: the example found the six simulated controllers"
