#!/usr/bin/env bash
# Runs each of run.sh, test.sh and examples/run-example.sh with --help and
# with -h, and test.sh with arguments it does not know, where every tool
# they would start (a package install, a build, a test run, a namespace) is
# a stub that notes its call and fails: each must print its usage and exit 0
# (2 for an unknown argument) within a few seconds, and start none of them.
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

# Fails the test when the call named $1 started a stubbed tool.
expect_nothing_started() {
    if [ -s "$scratch/started" ]; then
        echo "FAIL: $1 started:"
        sed 's/^/    /' "$scratch/started"
        failed=1
    fi
    rm -f "$scratch/started"
}

# Far above a help text's time, far below a build's.
bound=20
failed=0
for script in run.sh test.sh examples/run-example.sh; do
    for option in --help -h; do
        result=0
        PATH="$scratch/bin:$PATH" timeout "$bound" "$root/$script" "$option" >"$scratch/out" 2>&1 || result=$?
        if [ "$result" -ne 0 ]; then
            echo "FAIL: $script $option exited with $result (124: still running after ${bound} s)"
            failed=1
        fi
        if ! grep -Eq "^Usage: (\./)?$script" "$scratch/out"; then
            echo "FAIL: $script $option printed no usage:"
            sed 's/^/    /' "$scratch/out"
            failed=1
        fi
        expect_nothing_started "$script $option"
    done
done

# test.sh takes no argument but those: a mistyped one is refused with the
# usage on stderr (exit 2) before anything starts. run.sh hands its
# arguments on to the program, so it has no such case.
for option in --hlep extra; do
    result=0
    PATH="$scratch/bin:$PATH" timeout "$bound" "$root/test.sh" "$option" >"$scratch/out" 2>"$scratch/err" || result=$?
    if [ "$result" -ne 2 ]; then
        echo "FAIL: test.sh $option exited with $result, not 2 (124: still running after ${bound} s)"
        failed=1
    fi
    if ! grep -q -- "$option" "$scratch/err" || ! grep -q "^Usage: ./test.sh" "$scratch/err"; then
        echo "FAIL: test.sh $option did not name the argument and print the usage on stderr:"
        sed 's/^/    /' "$scratch/err"
        failed=1
    fi
    expect_nothing_started "test.sh $option"
done

[ "$failed" -eq 0 ] && echo "run.sh, test.sh and examples/run-example.sh: --help and -h print their usage and start nothing; test.sh refuses other arguments"
exit "$failed"
