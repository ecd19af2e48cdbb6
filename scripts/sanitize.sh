#!/usr/bin/env bash
# Builds the image library's tests and every fuzz replay with AddressSanitizer and UBSan in
# build-asan/ and runs them: a memory error or undefined behaviour fails the run. Only the
# programs of that run are built (target sanitized_checks), with line tables (-g1) for the
# reports' backtraces and the compiler cache when ccache is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-asan/build.ninja ]; then
    bash scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
fi
cmake --build build-asan --target sanitized_checks
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -L sanitized -j "$(nproc)"
