#!/usr/bin/env bash
# Builds the tests of the threads (the row-band loop and its quiet wait, the warps and
# compositing over bands with the drag's warp strips, the palette's effects, libzub's threads,
# and callers' threads: effects from one source on two threads, the file readers on several)
# with ThreadSanitizer in build-tsan/ (clang, -O1 with line tables, warnings as errors) and
# runs them: a data race fails the run with the stacks of both accesses. Only the programs
# of that run are built (target threaded_checks). The OpenMP runtime (LLVM's) is not
# instrumented: each test loads its tool Archer, which tells the sanitizer how the runtime
# orders the threads' work, and what the runtime itself does through the sanitizer's
# interceptors is suppressed (scripts/tsan.supp). Qt starts no thread in these programs.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-tsan/build.ninja ]; then
    CC=clang CXX=clang++ bash scripts/configure.sh build-tsan -DQUOR_TSAN=ON -DQUOR_WERROR=ON \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
        -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
fi
cmake --build build-tsan --target threaded_checks
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1"
ctest --test-dir build-tsan --output-on-failure --timeout 1800 -L threaded -j "$(nproc)"
