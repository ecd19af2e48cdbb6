# Sourced by the install tests: a scratch folder removed on exit, `fail`, and
# `install_into BUILD_DIR PREFIX`, which installs the build there as a user would (with a home
# of its own and none of the caller's XDG data folders or DESTDIR).
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

install_into() {
    env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u DESTDIR HOME="$scratch/home" \
        cmake --install "$1" --prefix "$2" > "$scratch/install.log" ||
        { cat "$scratch/install.log"; fail "cmake --install failed"; }
}
