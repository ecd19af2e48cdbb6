#!/usr/bin/env bash
# Starts each program given and reads the wait of idle library threads from the OpenMP
# runtime's own report of its settings (OMP_DISPLAY_ENV, printed when the runtime loads):
# without the user's variable the threads sleep at once (a spin count of 0); a wait the
# user chose is kept. The programs run without a display, so they stop right after the
# report with their message that no display was found.
set -uo pipefail
ulimit -c 0

fail() {
    echo "FAIL: $*"
    exit 1
}

# The runtime's last report of the named setting (a new image reports again) when the
# program runs with the variables given.
reported() {
    local program="$1" setting="$2"
    shift 2
    env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u KMP_BLOCKTIME -u KMP_LIBRARY -u DISPLAY \
        -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb OMP_DISPLAY_ENV=verbose "$@" \
        timeout 60 "$program" 2>&1 > /dev/null |
        sed -n "s/^ *$setting = '\\(.*\\)'\$/\\1/p" | tail -n 1
}

for program in "$@"; do
    name="$(basename "$program")"
    spin="$(reported "$program" GOMP_SPINCOUNT)"
    [ "$spin" = 0 ] || fail "$name: idle threads spin $spin times by default"
    policy="$(reported "$program" OMP_WAIT_POLICY OMP_WAIT_POLICY=active)"
    [ "$policy" = ACTIVE ] || fail "$name: the user's active wait became '$policy'"
    spin="$(reported "$program" GOMP_SPINCOUNT GOMP_SPINCOUNT=1234)"
    [ "$spin" = 1234 ] || fail "$name: the user's spin count became '$spin'"
done
echo "ok"
