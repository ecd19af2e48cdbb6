#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, ASan and UBSan, warnings as errors) in build-asan/,
# the folder of the sanitizer check (scripts/configure-asan.sh), only to see that they
# compile and link: nothing is run. After scripts/sanitize.sh, whose replays compiled the
# same objects, it only links them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure-asan.sh
cmake --build build-asan --target fuzz_targets
