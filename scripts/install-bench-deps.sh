#!/usr/bin/env bash
# Installs the peer libraries that the comparison benchmarks (-DQUOR_PEER_BENCH=ON) link.
# Not needed to build, run or test the suite.
set -euo pipefail

packages=(
    libopencv-dev
    libgif-dev
    libimagequant-dev
    libmagick++-dev
    python3-dev
    python3-pil
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
