#!/usr/bin/env bash
# Builds the library and the programs as a user's `cmake -DCMAKE_BUILD_TYPE=Release` build
# does (-O3, no debug information), with warnings as errors, in build-release/: the
# optimiser's own warnings show only at that level. The tests are built and run in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-release/build.ninja ]; then
    bash scripts/configure.sh build-release -DCMAKE_BUILD_TYPE=Release -DQUOR_WERROR=ON
elif ! grep -qx "QUOR_WERROR:BOOL=ON" build-release/CMakeCache.txt; then
    cmake build-release -DQUOR_WERROR=ON
fi
cmake --build build-release --target programs
