#!/usr/bin/env bash
# Runs each of run.sh and test.sh with --help and with -h, where every tool
# they would start (a package install, a build, a test run, a namespace) is a
# stub that notes its call and fails: each must print its usage and exit 0
# within a few seconds, and start none of them.
set -euo pipefail
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
for tool in cmake ctest ninja apt-get sudo dpkg unshare xvfb-run; do
    cat >"$scratch/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$scratch/started"
exit 1
STUB
    chmod +x "$scratch/bin/$tool"
done

# Far above a help text's time, far below a build's.
bound=20
failed=0
for script in run.sh test.sh; do
    for option in --help -h; do
        result=0
        PATH="$scratch/bin:$PATH" timeout "$bound" "$root/$script" "$option" >"$scratch/out" 2>&1 || result=$?
        if [ "$result" -ne 0 ]; then
            echo "FAIL: $script $option exited with $result (124: still running after ${bound} s)"
            failed=1
        fi
        if ! grep -q "^Usage: ./$script" "$scratch/out"; then
            echo "FAIL: $script $option printed no usage:"
            sed 's/^/    /' "$scratch/out"
            failed=1
        fi
        if [ -s "$scratch/started" ]; then
            echo "FAIL: $script $option started:"
            sed 's/^/    /' "$scratch/started"
            failed=1
        fi
        rm -f "$scratch/started"
    done
done
[ "$failed" -eq 0 ] && echo "run.sh and test.sh: --help and -h print their usage and start nothing"
exit "$failed"
