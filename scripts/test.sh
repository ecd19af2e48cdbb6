#!/usr/bin/env bash
# Installs what is missing, builds the programs and the tests and runs every test, runs
# the image library's tests and the fuzz replays again under the sanitizers, and links the
# libFuzzer programs in that same sanitizer build. Each stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
stage() {
    local name="$1" start=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
}
stage "packages" bash scripts/install-deps.sh --tests
stage "build" bash scripts/build.sh
stage "tests" ctest --test-dir build --output-on-failure -j "$(nproc)"
stage "sanitizer tests" bash scripts/sanitize.sh
stage "fuzz targets" bash scripts/fuzz-build.sh
