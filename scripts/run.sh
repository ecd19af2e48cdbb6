# Installs what is missing, builds the programs, installs the suite and starts the Composer
# in the caller's folder, so that a relative file name on the command line opens and the
# file dialogs start where the user is. Only the programs are built: the tests, benchmarks
# and fuzz targets are scripts/test.sh's. The suite goes to /opt/tramlight4 when that folder
# can be written, else to ~/.local/tramlight4; TRAMLIGHT_PREFIX=<folder> chooses another.
# The programs find their data beside their own folder, wherever the suite is installed. A
# first argument --animator starts the Animator in place of the Composer. Before it starts,
# it says what it will do, and then a line as each stage begins; the configure and the build
# show their own progress, and the build uses the compiler cache when ccache is installed.
set -euo pipefail
program=Composer
if [ "${1:-}" = "--animator" ]; then
    program=Animator
    shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

prefix="${TRAMLIGHT_PREFIX:-}"
if [ -z "$prefix" ]; then
    if mkdir -p /opt/tramlight4 2>/dev/null && [ -w /opt/tramlight4 ]; then
        prefix=/opt/tramlight4
    else
        prefix="$HOME/.local/tramlight4"
    fi
fi

stage() {
    echo "== $*"
}

# What this run will do, before it does it.
stage "Looking for missing Debian packages"
missing="$(bash "$root/scripts/install-deps.sh" --missing)"
echo "scripts/run.sh will:"
if [ -n "$missing" ]; then
    echo "  - install these Debian packages with apt-get (as root, else through sudo):"
    echo "      $missing"
fi
if [ ! -f "$build/build.ninja" ]; then
    echo "  - build the programs in $build: a first build takes about 6 CPU-minutes,"
    echo "    3 to 4 minutes on 2 cores (later runs rebuild only what changed)"
else
    echo "  - bring the build in $build up to date"
fi
echo "  - install the suite into $prefix, with its menu entries, icons and the *.mif"
echo "    document type; when $prefix/share is not one of the desktop's data folders,"
echo "    these are also copied to ${XDG_DATA_HOME:-$HOME/.local/share}"
echo "  - start the $program"
if [ -n "$missing" ]; then
    stage "Installing $missing"
    bash "$root/scripts/install-deps.sh"
fi

if [ ! -f "$build/build.ninja" ]; then
    stage "Configuring the build in $build"
    launcher=()
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}"
elif ! grep -qx "CMAKE_INSTALL_PREFIX:PATH=$prefix" "$build/CMakeCache.txt"; then
    stage "Configuring the build in $build to install into $prefix"
    cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix"
fi
stage "Building the programs"
cmake --build "$build" --target programs
stage "Installing the suite into $prefix"
cmake --install "$build" > /dev/null

# A -platform argument passed through chooses Qt's platform as QT_QPA_PLATFORM does, and
# the program checks that choice itself.
platform_arg=
for arg in "$@"; do
    case "$arg" in -platform | --platform) platform_arg=1 ;; esac
done
if [ -z "$platform_arg" ] && [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] &&
    [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "The $program is installed in $prefix, but there is no display to show it on."
    echo "Run this from a desktop session, or with a virtual display:"
    echo "    sudo apt-get install xvfb && xvfb-run -a bash scripts/run.sh"
    exit 1
fi
stage "Starting the $program"
exec "$prefix/bin/$program" "$@"
