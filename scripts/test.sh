#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then runs the image
# library's tests and the fuzz replays again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/sanitize.sh
