#!/usr/bin/env bash
# Configures (once) and builds into build/ what the programs and the tests need: the
# programs, the tests and the fuzz replays; the benchmarks build on request
# (cmake --build build --target benchmarks). The compiler cache is used when ccache is
# installed, and debug information is line tables only (-g1): backtraces keep their file
# and line at about a fifth less compile time than full debug information. Warnings are
# errors here (QUOR_WERROR), also in a build/ that scripts/run.sh configured without.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUOR_WERROR=ON
elif ! grep -qx "QUOR_WERROR:BOOL=ON" build/CMakeCache.txt; then
    cmake build -DQUOR_WERROR=ON
fi
cmake --build build
