#!/bin/sh
# Runs "$@" inside a new, private mount namespace: what a test mounts there
# (the small file systems it fills or makes read-only) is seen by nobody
# else and goes away with it. Needs root (or user namespaces).
set -e
if [ "$(id -u)" = 0 ]; then
    exec unshare -m --propagation private -- "$@"
else
    exec unshare -r -m --propagation private -- "$@"
fi
