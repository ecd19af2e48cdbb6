#!/usr/bin/env bash
# Configures the build folder given first for Ninja with the CMake options that follow, and
# with ccache as the compiler launcher when it is installed. build.sh, sanitize.sh and
# fuzz-build.sh configure their folders through it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja "${launcher[@]}" "$@"
