#!/usr/bin/env bash
# Checks scripts/test.sh on a copy of it in a scratch checkout whose stage scripts and
# ctest are stand-ins that fail on request: every stage runs whatever failed before it
# (those that need the build are skipped, with the reason, when it failed), each says its
# result and time, a summary ends the run, the run fails when a stage failed, and every
# ctest run has a time limit.
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/checkout/scripts" "$scratch/bin"
cp "$source_dir/scripts/test.sh" "$scratch/checkout/scripts/"
# Each stand-in logs its name and fails when FAILING names it.
for name in install-deps build build-release sanitize fuzz-build tsan; do
    printf '#!/usr/bin/env bash\necho %s >> "$SCRATCH/log"\n[[ " $FAILING " != *" %s "* ]]\n' \
        "$name" "$name" > "$scratch/checkout/scripts/$name.sh"
done
cat > "$scratch/bin/ctest" <<'STUB'
#!/usr/bin/env bash
# Named by its label option: ctest-LE (the tests) or ctest-L (the desktop tests).
name="ctest${*: -2:1}"
echo "$name" >> "$SCRATCH/log"
echo "$*" >> "$SCRATCH/ctest_calls"
[[ " $FAILING " != *" $name "* ]]
STUB
chmod +x "$scratch/bin/ctest"

fail() {
    echo "FAIL: $*"
    echo "--- test.sh said:"
    cat "$scratch/output"
    exit 1
}

# Runs test.sh with the stand-ins named failing; leaves its exit status in `status`.
run() {
    rm -f "$scratch/log"
    status=0
    SCRATCH="$scratch" FAILING="$*" PATH="$scratch/bin:$PATH" \
        bash "$scratch/checkout/scripts/test.sh" > "$scratch/output" 2>&1 || status=$?
}

# The summary's line of a stage, without its time.
summary_of() {
    sed -n '/^== summary$/,$p' "$scratch/output" | grep -E "^   $1 " |
        sed -E 's/^ +//; s/  +/ /; s/ in [0-9]+ min [0-9]+ s$//'
}

all_stages="install-deps
build
build-release
ctest-LE
ctest-L
sanitize
fuzz-build
tsan"

run
[ "$status" = 0 ] || fail "a run without failures exits with $status"
[ "$(cat "$scratch/log")" = "$all_stages" ] || fail "the stages ran as: $(cat "$scratch/log")"
[ "$(summary_of "thread sanitizer tests")" = "thread sanitizer tests passed" ] ||
    fail "the summary of a passing stage is '$(summary_of "thread sanitizer tests")'"
grep -qE "^== sanitizer tests: passed in [0-9]+ min [0-9]+ s$" "$scratch/output" ||
    fail "a passing stage does not say its result and time"

# A failing build: the stages that need it are skipped, the others still run.
run build sanitize
[ "$status" != 0 ] || fail "a run whose build failed exits with 0"
[ "$(cat "$scratch/log")" = "install-deps
build
build-release
sanitize
fuzz-build
tsan" ] || fail "after a failed build the stages ran as: $(cat "$scratch/log")"
grep -qE "^== build: FAILED \(exit 1\) in [0-9]+ min [0-9]+ s$" "$scratch/output" ||
    fail "the failed build does not say so"
grep -qx "== tests: skipped (build failed)" "$scratch/output" ||
    fail "the tests are not reported skipped"
[ "$(summary_of "[a-z ]+")" = "packages passed
build FAILED (exit 1)
release build passed
tests skipped (build failed)
desktop tests skipped (build failed)
sanitizer tests FAILED (exit 1)
fuzz targets passed
thread sanitizer tests passed" ] || fail "the summary is wrong"

# A failing test stage stops nothing after it.
run ctest-LE
[ "$status" != 0 ] || fail "a run whose tests failed exits with 0"
[ "$(cat "$scratch/log")" = "$all_stages" ] ||
    fail "after failed tests the stages ran as: $(cat "$scratch/log")"
# Each ctest run has a default time limit, so that a test that waits forever fails.
rm -f "$scratch/ctest_calls"
run
grep -q . "$scratch/ctest_calls" || fail "test.sh ran no ctest"
if grep -v -- "--timeout [1-9]" "$scratch/ctest_calls"; then
    fail "a ctest run has no --timeout"
fi
echo "test.sh: runs every stage, reports each, fails at the end"
