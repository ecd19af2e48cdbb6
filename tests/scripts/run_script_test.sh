#!/usr/bin/env bash
# Checks scripts/run.sh on a copy of it in a scratch checkout whose cmake and package
# installer are stand-ins: it builds only the programs, installs them, and starts the
# Composer in the caller's folder with the caller's arguments, saying each stage as it
# begins and showing what the configure says.
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/checkout/scripts" "$scratch/bin" "$scratch/caller" "$scratch/prefix"
cp "$source_dir/scripts/run.sh" "$scratch/checkout/scripts/"
printf '#!/usr/bin/env bash\n' > "$scratch/checkout/scripts/install-deps.sh"

# The stand-in cmake logs its arguments; its install puts a program into the prefix that
# writes down the folder it started in and its arguments.
cat > "$scratch/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >> "$SCRATCH/cmake.log"
[ "$1" = -S ] && echo "-- Configuring done"
if [ "$1" = --install ]; then
    mkdir -p "$TRAMLIGHT_PREFIX/bin"
    printf '#!/usr/bin/env bash\npwd > "%s/started"\necho "$*" >> "%s/started"\n' \
        "$SCRATCH" "$SCRATCH" > "$TRAMLIGHT_PREFIX/bin/Composer"
    chmod +x "$TRAMLIGHT_PREFIX/bin/Composer"
fi
STUB
chmod +x "$scratch/bin/cmake"

fail() {
    echo "FAIL: $*"
    echo "--- cmake calls:"
    cat "$scratch/cmake.log" 2> /dev/null || true
    exit 1
}

(cd "$scratch/caller" &&
    SCRATCH="$scratch" TRAMLIGHT_PREFIX="$scratch/prefix" PATH="$scratch/bin:$PATH" \
        bash "$scratch/checkout/scripts/run.sh" -platform offscreen "my picture.png") \
    > "$scratch/output" || fail "run.sh failed"

# The first line comes before any work; the stages follow in order, the configure's own
# words among them.
[ "$(head -n 1 "$scratch/output")" = "== Looking for missing Debian packages" ] ||
    fail "run.sh starts with '$(head -n 1 "$scratch/output")'"
[ "$(grep -E "^(== |-- )" "$scratch/output" | sed 1d)" = "== Configuring the build in $scratch/checkout/build
-- Configuring done
== Building the programs
== Installing the suite into $scratch/prefix
== Starting the Composer" ] || fail "run.sh said:"$'\n'"$(cat "$scratch/output")"

# The build counts its own steps as it runs them; the plan names no count of its own that the
# build would then contradict.
grep -qE "[0-9]+ steps" "$scratch/output" && fail "run.sh foretells a step count:"$'\n'"$(cat "$scratch/output")"

[ -f "$scratch/started" ] || fail "the Composer was not started"
[ "$(sed -n 1p "$scratch/started")" = "$scratch/caller" ] ||
    fail "started in $(sed -n 1p "$scratch/started"), not in the caller's folder"
[ "$(sed -n 2p "$scratch/started")" = "-platform offscreen my picture.png" ] ||
    fail "started with '$(sed -n 2p "$scratch/started")'"
grep -qx -- "--build $scratch/checkout/build --target programs" "$scratch/cmake.log" ||
    fail "the build is not limited to the programs"
grep -q -- "-S $scratch/checkout -B $scratch/checkout/build .*-DCMAKE_INSTALL_PREFIX=$scratch/prefix" \
    "$scratch/cmake.log" || fail "the first run does not configure the checkout's build folder"
echo "run.sh: builds the programs, starts the Composer in the caller's folder"
