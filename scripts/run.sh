#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the Composer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/composer/Composer ]; then
    exec build/composer/Composer "$@"
fi
echo "Built the image library Quor105; the Composer program is not built yet, so there is nothing to start."
