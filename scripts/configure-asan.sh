#!/usr/bin/env bash
# Configures build-asan/, the one build of the sanitizer check and the fuzz targets: clang,
# every object instrumented with AddressSanitizer, UBSan and libFuzzer's coverage, -O1 with
# line tables (-g1) for the reports' backtraces, warnings as errors. The image library, the
# toolkit and the documents are compiled once for both the sanitized tests and the libFuzzer
# programs. A folder configured otherwise (an older GCC sanitizer build) is made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f build-asan/build.ninja ] && grep -q "^QUOR_FUZZ:BOOL=ON" build-asan/CMakeCache.txt; then
    grep -qx "QUOR_WERROR:BOOL=ON" build-asan/CMakeCache.txt || cmake build-asan -DQUOR_WERROR=ON
    exit 0
fi
rm -rf build-asan
CC=clang CXX=clang++ bash scripts/configure.sh build-asan -DQUOR_FUZZ=ON -DQUOR_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
