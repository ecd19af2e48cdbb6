#!/usr/bin/env bash
# Installs what is missing, builds everything, installs the suite and starts the Composer.
# The suite goes to /opt/tramlight4 when that folder can be written, else to
# ~/.local/tramlight4; TRAMLIGHT_PREFIX=<folder> chooses another. The programs find their
# installation again through the prefix the build was configured with.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

prefix="${TRAMLIGHT_PREFIX:-}"
if [ -z "$prefix" ]; then
    if mkdir -p /opt/tramlight4 2>/dev/null && [ -w /opt/tramlight4 ]; then
        prefix=/opt/tramlight4
    else
        prefix="$HOME/.local/tramlight4"
    fi
fi
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
elif ! grep -qx "CMAKE_INSTALL_PREFIX:PATH=$prefix" build/CMakeCache.txt; then
    cmake -S . -B build -DCMAKE_INSTALL_PREFIX="$prefix" > /dev/null
fi
cmake --build build
cmake --install build > /dev/null

# A -platform argument passed through chooses Qt's platform as QT_QPA_PLATFORM does, and
# the program checks that choice itself.
platform_arg=
for arg in "$@"; do
    case "$arg" in -platform | --platform) platform_arg=1 ;; esac
done
if [ -z "$platform_arg" ] && [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] &&
    [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "The Composer is installed in $prefix, but there is no display to show it on."
    echo "Run this from a desktop session, or with a virtual display:"
    echo "    sudo apt-get install xvfb && xvfb-run -a bash scripts/run.sh"
    exit 1
fi
exec "$prefix/bin/Composer" "$@"
