#!/usr/bin/env bash
# Compiles the fuzz configuration (clang, libFuzzer with ASan and UBSan, warnings as errors)
# in build-fuzz/, only its fuzz targets and only to see that they compile: nothing is run.
# Without optimisation or debug information, which the check does not need, it costs a
# fraction of a fuzzing build; the compiler cache is used when ccache is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-fuzz/build.ninja ]; then
    launcher=()
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUOR_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=None "${launcher[@]}"
fi
cmake --build build-fuzz --target fuzz_targets
