#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quiet and quick when all are there.
#   --tests    also what only scripts/test.sh needs: clang with its sanitizer and libFuzzer
#              runtimes and its OpenMP runtime, for the sanitizer check and the fuzz targets
#              (about 45 MB to download, 270 MB installed), and the window manager, X
#              tools and strace of the desktop suite
#   --missing  installs nothing: prints the packages that are missing, one line
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3 clang-format
    zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
    qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
    libsane-dev sane-utils libgsf-1-dev libtiff-tools libqt6svg6 libjpeg-turbo-progs
    imagemagick xvfb
    python3-pil python3-olefile
)
list_only=
for arg in "$@"; do
    case "$arg" in
        --tests) packages+=(clang libclang-rt-14-dev libomp-14-dev openbox xdotool x11-utils strace) ;;
        --missing) list_only=1 ;;
        *)
            echo "install-deps.sh: unknown option $arg" >&2
            exit 2
            ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ -n "$list_only" ]; then
    echo "${missing[*]}"
    exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
