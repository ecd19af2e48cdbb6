#!/usr/bin/env bash
# Compiles the fuzz configuration (clang, libFuzzer with ASan and UBSan, warnings as errors)
# in build-fuzz/, only its fuzz targets and only to see that they compile: nothing is run.
# Without optimisation or debug information, which the check does not need, it costs a
# fraction of a fuzzing build; the compiler cache is used when ccache is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ bash scripts/configure.sh build-fuzz -DQUOR_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=None
fi
cmake --build build-fuzz --target fuzz_targets
