#!/usr/bin/env bash
# Installs the built suite into a scratch prefix, moves the tree elsewhere and checks the
# image library there as another program's build uses it: every installed header compiles
# on its own under a strict user's warnings, every shared library has a versioned name, and
# three small programs build and run against the moved tree once through the
# pkg-config file and once through the CMake package (find_package(Quor105)): one that makes
# a picture and saves it as PNG, README.md's example, which reads that PNG and saves it
# as BMP, and one with its own core/status/status.h and formats/png/png_image_file.h found
# through -I. before the library's folder.
#
#     library_package_test.sh BUILD_DIR CXX
set -euo pipefail
build_dir="$1"
cxx="$2"
source "$(dirname "$0")/scratch_install.sh"

install_into "$build_dir" "$scratch/prefix"
tree="$scratch/moved"
mv "$scratch/prefix" "$tree"
include="$tree/include/quor105"
[ -f "$include/quor105.h" ] || fail "no quor105.h in $include"

# Each header alone, as the only include of a file of its own, in the oldest language the
# headers are written for; all of them at once, a compiler per core. Every warning a user's
# strict build may ask for is an error: the headers' warnings would be the user's.
(cd "$include" && find . -name '*.h' -printf '%P\n') | sort > "$scratch/headers"
warnings="-Wall -Wextra -Wshadow -Wsign-conversion -Wnon-virtual-dtor -Werror"
export cxx include warnings
# shellcheck disable=SC2016 # expanded by the shell that xargs starts
xargs -P "$(nproc)" -I{} bash -c 'printf "#include \"%s\"\n" "$1" |
    "$cxx" -std=c++17 $warnings -fsyntax-only -I"$include" -x c++ - 2>&1 ||
    { echo "FAIL: the installed $1 does not compile on its own"; exit 1; }' _ {} \
    < "$scratch/headers" || fail "an installed header does not compile on its own"
echo "$(wc -l < "$scratch/headers") installed headers compile on their own"

# Every shared library installed has a versioned name, as programs record it.
for library in "$tree"/lib/*.so; do
    soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
    [[ "$soname" =~ \.so\.[0-9]+$ ]] ||
        fail "$(basename "$library") is installed with the unversioned name '$soname'"
done
echo "every installed shared library has a versioned name"

# The program: makes a picture with the library, reads a pixel back and saves it as PNG.
mkdir -p "$scratch/program"
cat > "$scratch/program/program.cpp" <<'PROGRAM'
#include "quor105.h"

#include <cstdio>

int main(int, char** argv) {
    dDirectImagePtr image(dCreateDirectImage());
    if (image->set_dimension(3, 2, nullptr) != 0 ||
        dCreateColor1Image(image.get(), ARGB(0x11, 0x22, 0x33, 0x44)) != 0 ||
        image->pixels(1)[2] != 0x11223344u)
        return 1;
    dPNGImageFile png;
    if (png.set_image(image.get(), false) != 0 || png.write(argv[1]) <= 0) return 1;
    std::puts("a 3 x 2 picture made with the installed library");
    return 0;
}
PROGRAM
# A program with folders of its own named as the library's, first in its include path (-I.):
# the library's headers still reach their own, and the program its own.
mkdir -p "$scratch/program/core/status" "$scratch/program/formats/png"
cat > "$scratch/program/core/status/status.h" <<'HEADER'
#pragma once
inline int program_status() { return 7; }
HEADER
cat > "$scratch/program/formats/png/png_image_file.h" <<'HEADER'
#pragma once
inline const char* program_png_name() { return "program.png"; }
HEADER
cat > "$scratch/program/beside.cpp" <<'PROGRAM'
#include <quor105.h>

#include "core/status/status.h"
#include "formats/png/png_image_file.h"

int main() {
    dPNGImageFile png;
    return program_status() == 7 && png.read(program_png_name()) < 0 ? 0 : 1;
}
PROGRAM
# README.md's example, as the text stands there (its one C++ block).
readme="$(dirname "$0")/../../README.md"
awk '/^```cpp$/ { inside = 1; next } /^```$/ && inside { exit } inside' "$readme" \
    > "$scratch/program/png2bmp.cpp"
grep -q "int main" "$scratch/program/png2bmp.cpp" || fail "no C++ example in $readme"

# Runs both programs built one way: the picture saved as PNG, then as BMP by the example.
run_both() {
    local made="$1" example="$2" way="$3"
    rm -f "$scratch/picture.png" "$scratch/picture.bmp"
    "$made" "$scratch/picture.png" || fail "the program built through $way does not run"
    "$example" "$scratch/picture.png" "$scratch/picture.bmp" ||
        fail "README.md's example built through $way does not run"
    [ "$(head -c 2 "$scratch/picture.bmp")" = BM ] ||
        fail "README.md's example built through $way wrote no BMP file"
}

# Through pkg-config, which finds the file in the moved tree by the search path alone.
flags="$(PKG_CONFIG_PATH="$tree/lib/pkgconfig" pkg-config --cflags --libs quor105)" ||
    fail "pkg-config does not find quor105 in $tree/lib/pkgconfig"
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++20 -o "$scratch/program/by-pkg-config" "$scratch/program/program.cpp" $flags ||
    fail "the program does not build with pkg-config's flags: $flags"
# shellcheck disable=SC2086 # the flags are words
# shellcheck disable=SC2086 # the warnings are words
"$cxx" -std=c++20 $warnings -o "$scratch/program/png2bmp-by-pkg-config" \
    "$scratch/program/png2bmp.cpp" $flags ||
    fail "README.md's example does not build with pkg-config's flags: $flags"
LD_LIBRARY_PATH="$tree/lib" run_both "$scratch/program/by-pkg-config" \
    "$scratch/program/png2bmp-by-pkg-config" pkg-config
# shellcheck disable=SC2086 # the warnings and flags are words
(cd "$scratch/program" && "$cxx" -std=c++17 $warnings -I. -o beside-by-pkg-config beside.cpp $flags) ||
    fail "a program with its own core/status/status.h does not build with -I. and pkg-config's flags"
(cd "$scratch/program" && LD_LIBRARY_PATH="$tree/lib" ./beside-by-pkg-config) ||
    fail "a program with its own core/status/status.h built through pkg-config does not run"

# The library's own wait: in a program that links it alone, idle OpenMP threads sleep at
# once unless the user chose otherwise (GCC's runtime reports its spin count as it loads).
spin_count() {
    env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u KMP_BLOCKTIME -u KMP_LIBRARY \
        OMP_DISPLAY_ENV=verbose LD_LIBRARY_PATH="$tree/lib" "$@" \
        "$scratch/program/by-pkg-config" "$scratch/picture.png" 2>&1 > /dev/null |
        sed -n "s/^ *GOMP_SPINCOUNT = '\\(.*\\)'\$/\\1/p" | tail -n 1
}
spin="$(spin_count)"
if [ -n "$spin" ]; then
    [ "$spin" = 0 ] || fail "idle threads of a program of the installed library spin $spin times"
    [ "$(spin_count GOMP_SPINCOUNT=1234)" = 1234 ] || fail "the user's spin count was not kept"
    echo "idle threads of a program of the installed library sleep at once"
fi

# Through the CMake package, found below the prefix given in CMAKE_PREFIX_PATH.
cat > "$scratch/program/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(Quor105User LANGUAGES CXX)
find_package(Quor105 4 REQUIRED)
add_executable(by-cmake program.cpp)
target_link_libraries(by-cmake PRIVATE Quor105::Quor105)
add_executable(png2bmp png2bmp.cpp)
target_link_libraries(png2bmp PRIVATE Quor105::Quor105)
add_executable(beside beside.cpp)
target_include_directories(beside BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(beside PRIVATE Quor105::Quor105)
PROJECT
if ! env -u CMAKE_PREFIX_PATH cmake -S "$scratch/program" -B "$scratch/program/build" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$tree" > "$scratch/cmake.log" 2>&1 ||
    ! cmake --build "$scratch/program/build" >> "$scratch/cmake.log" 2>&1; then
    cat "$scratch/cmake.log"
    fail "the program does not build with find_package(Quor105)"
fi
run_both "$scratch/program/build/by-cmake" "$scratch/program/build/png2bmp" "the CMake package"
(cd "$scratch/program" && build/beside) ||
    fail "a program with its own core/status/status.h built through CMake does not run"
echo "three programs build and run against a moved tree through pkg-config and through CMake," \
    "one with folders of its own named as the library's"
