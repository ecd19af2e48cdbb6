#!/usr/bin/env bash
# Runs every desktop scenario with the Composer and the Animator built under AddressSanitizer
# and UBSan (build-asan/): what the windows' code does on a real X server with a window
# manager (menus, message boxes, the clipboard between two programs) is checked for memory
# errors, undefined behaviour and leaks, not only what the offscreen tests reach.
#
# The sanitized build has no installed data of its own: its programs are put into a copy of
# the tree the plain build installs for the desktop suite (build/desktop-suite/installed, made
# here when missing), whose other folders are linked. The programs load their libraries from
# build-asan through their build-tree run path. Any report fails the run and is printed.
set -euo pipefail
cd "$(dirname "$0")/../.."
plain_tree=build/desktop-suite/installed
[ -x "$plain_tree/bin/Composer" ] || cmake --install build --prefix "$plain_tree" > /dev/null

cmake --build build-asan --target Composer Animator
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/installed"
mkdir -p "$tree/bin" "$scratch/reports"
for entry in "$plain_tree"/*; do
    [ "$(basename "$entry")" = bin ] || ln -s "$PWD/$entry" "$tree/"
done
cp build-asan/composer/Composer build-asan/animator/Animator "$tree/bin/"

export ASAN_OPTIONS="detect_leaks=1:log_path=$scratch/reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$scratch/reports/ubsan"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# The sanitized programs do the same work at about five times the plain programs' cost: the
# scenarios allow them five times the plain programs' shares of a core.
failed=0
for scenario in $(python3 tests/desktop/desktop_suite.py --installed "$tree" --list); do
    bash tests/desktop/with_desktop.sh python3 tests/desktop/desktop_suite.py \
        --installed "$tree" --cpu-scale 5 "$scenario" || failed=1
done
# Scenarios kept in files of their own add themselves to the suite.
bash tests/desktop/with_desktop.sh python3 tests/desktop/edit_object_keyboard.py \
    --installed "$tree" --cpu-scale 5 edit-object-keyboard || failed=1
for scenario in gallery-drop-keys zoom-title wizard-tab; do
    bash tests/desktop/with_desktop.sh python3 tests/desktop/new_user_keys.py \
        --installed "$tree" --cpu-scale 5 "$scenario" || failed=1
done
for report in "$scratch"/reports/*; do
    [ -e "$report" ] || continue
    cat "$report"
    failed=1
done
[ "$failed" = 0 ] && echo "ok: every desktop scenario with the sanitized programs"
exit "$failed"
