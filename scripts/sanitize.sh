#!/usr/bin/env bash
# Builds the tests of the image library, the platform layer, the toolkit, the Composer (its
# end-to-end suite through the real main window included) and the Animator, and every fuzz
# replay, with AddressSanitizer and UBSan in build-asan/ (scripts/configure-asan.sh), and runs
# them: a memory error, a leak or undefined behaviour fails the run with its file and line.
# Only the programs of that run are built (target sanitized_checks). Qt's own libraries are
# not instrumented; what they and the system keep at exit is suppressed in scripts/lsan.supp.
# Then the desktop scenarios run with the sanitized programs (tests/desktop/sanitized_desktop.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure-asan.sh
cmake --build build-asan --target sanitized_checks
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure --timeout 1800 -L sanitized -j "$(nproc)"
bash tests/desktop/sanitized_desktop.sh
