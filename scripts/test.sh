#!/usr/bin/env bash
# Installs what is missing, builds the programs and the tests, builds the library and the
# programs once more as a Release build (-O3), and runs every test (the
# desktop suite on its own X servers with a window manager after the others), runs
# the image library's tests and the fuzz replays again under the sanitizers, links the
# libFuzzer programs in that same sanitizer build, and runs the threaded tests under
# ThreadSanitizer. Every stage runs, whichever failed before it (a stage that needs the
# build is skipped, with the reason, when the build failed); each says its result and how
# long it took, a summary of all of them ends the run, and the run fails when one failed.
set -uo pipefail
cd "$(dirname "$0")/.."

names=()
results=()
failed=0

# Runs a stage: its name, then the command. Records whether it passed and its time.
stage() {
    local name="$1" start=$SECONDS result
    shift
    echo "== $name"
    if "$@"; then
        result="passed"
    else
        result="FAILED (exit $?)"
        failed=1
    fi
    result="$result in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
    echo "== $name: $result"
    names+=("$name")
    results+=("$result")
}

# Whether the stage of that name ran and passed.
passed() {
    local i
    for i in "${!names[@]}"; do
        [ "${names[$i]}" = "$1" ] && [[ "${results[$i]}" == passed* ]] && return 0
    done
    return 1
}

# Runs a stage that needs what the stage named first made; skips it when that one failed.
stage_after() {
    local needed="$1" name="$2"
    shift
    if passed "$needed"; then
        stage "$@"
        return
    fi
    echo "== $name: skipped ($needed failed)"
    names+=("$name")
    results+=("skipped ($needed failed)")
    failed=1
}

stage "packages" bash scripts/install-deps.sh --tests
stage "build" bash scripts/build.sh
stage "release build" bash scripts/build-release.sh
# Every test sets its own time limit (cmake/ProjectTargets.cmake); --timeout is the limit
# of any that would not, so that no test that waits forever stalls the run.
timeout=(--timeout 1800)
stage_after "build" "tests" ctest --test-dir build --output-on-failure "${timeout[@]}" \
    -j "$(nproc)" -LE desktop
# Each desktop test has its own X server and window manager and counts as two processors:
# two at a time keep their waits honest on a busy machine.
stage_after "build" "desktop tests" ctest --test-dir build --output-on-failure "${timeout[@]}" \
    -j 4 -L desktop
stage "sanitizer tests" bash scripts/sanitize.sh
stage "fuzz targets" bash scripts/fuzz-build.sh
stage "thread sanitizer tests" bash scripts/tsan.sh

echo "== summary"
for i in "${!names[@]}"; do
    printf '   %-24s %s\n' "${names[$i]}" "${results[$i]}"
done
exit "$failed"
