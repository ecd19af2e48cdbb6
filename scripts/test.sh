#!/usr/bin/env bash
# Installs what is missing, builds the programs and the tests, builds the library and the
# programs once more as a Release build (-O3), and runs every test (the
# desktop suite on its own X servers with a window manager after the others), runs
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
stage "release build" bash scripts/build-release.sh
stage "tests" ctest --test-dir build --output-on-failure -j "$(nproc)" -LE desktop
# Each desktop test has its own X server and window manager and counts as two processors:
# two at a time keep their waits honest on a busy machine.
stage "desktop tests" ctest --test-dir build --output-on-failure -j 4 -L desktop
stage "sanitizer tests" bash scripts/sanitize.sh
stage "fuzz targets" bash scripts/fuzz-build.sh
