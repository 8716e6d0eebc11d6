#!/bin/sh
# Runs "$@" inside a new, private network namespace: loopback up, plus the
# test address 10.77.0.1/24 on loopback. Traffic cannot reach any real
# network from there. Needs root (or user namespaces).
set -e
if [ "$(id -u)" = 0 ]; then
    exec unshare -n -- sh -c 'ip link set lo up && ip addr add 10.77.0.1/24 dev lo && exec "$@"' netns "$@"
else
    exec unshare -r -n -- sh -c 'ip link set lo up && ip addr add 10.77.0.1/24 dev lo && exec "$@"' netns "$@"
fi
