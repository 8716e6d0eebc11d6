#!/usr/bin/env bash
# Builds in build/ only what it starts (the target demo: the desktop program,
# its pages and help, the simulators; ./test.sh builds the rest) and starts
# the desktop program LuLibClient against simulated controllers of every
# family (tests/sim/lulib-sim), all inside a private network namespace:
# nothing the program sends leaves the machine. The window needs a display
# reached through a local socket (X11 or Wayland); for real controllers
# start build/client/LuLibClient itself (on a display too). --help says
# what it does and builds nothing.
set -euo pipefail
cd "$(dirname "$0")"

SIM=build/tests/sim/lulib-sim
CLIENT=build/client/LuLibClient

# True when the display is reached through a socket file: a display
# forwarded over TCP cannot be reached from inside the namespace.
display_reachable() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        local socket=$WAYLAND_DISPLAY
        [ "${socket#/}" != "$socket" ] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
        [ -S "$socket" ] && return 0
    fi
    if [ -n "${DISPLAY:-}" ]; then
        local host=${DISPLAY%%:*} number=${DISPLAY#*:}
        number=${number%%.*}
        if [ -z "$host" ] || [ "$host" = unix ]; then
            [ -S "/tmp/.X11-unix/X$number" ] && return 0
        fi
    fi
    return 1
}

# Inside the namespace: the test network, the simulators, then the program.
run_inside() {
    ip link set lo up
    ip addr add 10.77.0.1/24 dev lo
    source scripts/demo-simulators.sh
    start_demo_simulators "$SIM"
    echo "run.sh: simulated controllers on 10.77.0.11-13 and on $demo_dir/{lu1,lu6,hvlux}; what they receive: $demo_dir/sim.log"
    echo "run.sh: firmware update files for them (Firmware Update, one per model): $PWD/$(dirname "$SIM")/firmware/"
    LULIB_SERIAL_PORTS="$demo_serial_ports" "$CLIENT" "$@"
}

if [ "${1:-}" = --inside-namespace ]; then
    shift
    run_inside "$@"
    exit
fi

if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    cat <<'TEXT'
Usage: ./run.sh [Qt options for the program]

Installs the Debian packages it needs (with apt-get, through sudo when not
root; nothing when they are installed), builds the CMake target demo in
build/ (the desktop program LuLibClient, its pages and help, the simulators
lulib-sim and their firmware update files), then starts LuLibClient inside a
private network namespace beside simulated controllers: ENLUX at 10.77.0.11,
HVLUX at 10.77.0.12, ENLU4 at 10.77.0.13, and LU1, LU6 and an HVLUX on
serial lines. Nothing the program sends leaves the machine. In the program:
Find, OK, then select a controller to Connect, Read or Send, Set Address
(the next search finds it at its new address with its new name) or, with
the update files in build/tests/sim/firmware/, Firmware Update.

The window needs a display reached through a local socket (X11 or Wayland);
without one, run it under a virtual X server: xvfb-run -a ./run.sh
For real controllers start the program itself on the machine's own network,
on a display too: build/client/LuLibClient
TEXT
    exit 0
fi

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja
cmake --build build --target demo

# Built first: on a fresh machine the hint's xvfb-run comes with the packages.
if ! display_reachable; then
    cat >&2 <<'TEXT'
run.sh: no display reached through a local socket (DISPLAY or WAYLAND_DISPLAY
unset, or forwarded over TCP, which the private network namespace cannot
reach). Start it under a virtual X server:
    xvfb-run -a ./run.sh
The program itself (build/client/LuLibClient, for real controllers on this
machine's own network) needs a display too; a display forwarded over TCP
serves it there.
TEXT
    exit 1
fi

if [ ! -x "$SIM" ]; then
    echo "run.sh: $SIM was not built" >&2
    exit 1
fi

UNSHARE=(unshare -n)
[ "$(id -u)" -eq 0 ] || UNSHARE=(unshare -rn)
# Only what is set: an empty XAUTHORITY would hide ~/.Xauthority.
DISPLAY_ENV=()
for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY XDG_RUNTIME_DIR; do
    [ -z "${!name:-}" ] || DISPLAY_ENV+=("$name=${!name}")
done
# The script by its full path: the cd above left a relative $0 behind.
exec "${UNSHARE[@]}" env "${DISPLAY_ENV[@]}" "$PWD/$(basename "$0")" --inside-namespace "$@"
