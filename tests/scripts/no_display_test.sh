#!/usr/bin/env bash
# Starts each program given with no display at all (no DISPLAY, no WAYLAND_DISPLAY, no Qt
# platform chosen): each says that it found none, how to get one, and ends with status 2,
# before Qt's platform plugin can abort it.
set -uo pipefail
ulimit -c 0
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for program in "$@"; do
    name="$(basename "$program")"
    output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$program" 2>&1)"
    status=$?
    [ "$status" = 2 ] || fail "$name without a display ended with status $status: $output"
    grep -q "^$name: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)" <<< "$output" ||
        fail "$name does not say that it found no display: $output"
    grep -qF "xvfb-run -a $program" <<< "$output" ||
        fail "$name does not say how to get a display: $output"
done
[ "$failed" = 0 ] && echo "ok"
exit "$failed"
