#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package is installed already.
set -euo pipefail

PACKAGES=(qt6-base-dev cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev iproute2 util-linux python3 xvfb xauth
    pkgconf doxygen xdg-utils xdotool libxcb1-dev mold desktop-file-utils hicolor-icon-theme)

installed=$(dpkg -s "${PACKAGES[@]}" 2>/dev/null | grep -c '^Status: install ok installed' || true)
if [ "$installed" -eq "${#PACKAGES[@]}" ]; then
    exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${PACKAGES[@]}"
