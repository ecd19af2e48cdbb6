#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private X server (Xvfb, 1366 x 768) with the
# openbox window manager, both ended when the command ends. Each desktop test gets a fresh
# one, so that one test's programs cannot leave the next a busy window manager.
#
# The desktop is ready when the X server answers a request and the window manager's check
# window (the root window's _NET_SUPPORTING_WM_CHECK) names itself as its own check window;
# on a busy machine either can take long, so each is waited for up to a minute. A server or
# window manager that ends or never gets ready is started once more, on a fresh server.
set -euo pipefail
scratch="$(mktemp -d)"
pids=()
stop_desktop() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    pids=()
}
cleanup() {
    stop_desktop
    rm -rf "$scratch"
}
trap cleanup EXIT

for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests)"; exit 1; }
done

# Waits up to a minute for `$@` to succeed while the process `$pid` runs.
wait_until() {
    local pid="$1"
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

display_answers() {
    xprop -root -len 0 _NET_SUPPORTING_WM_CHECK > /dev/null 2>&1
}

# The window manager is ready when its check window carries the same property naming itself.
window_manager_ready() {
    local check
    check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')"
    [ -n "$check" ] &&
        xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id # $check"
}

# Starts the X server and the window manager; says what failed when they do not get ready.
start_desktop() {
    local attempt="$1" xvfb openbox
    : > "$scratch/display"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$scratch/display" \
        2> "$scratch/xvfb-$attempt.log" &
    xvfb=$!
    pids+=("$xvfb")
    wait_until "$xvfb" test -s "$scratch/display" ||
        { cat "$scratch/xvfb-$attempt.log"; echo "Xvfb did not start"; return 1; }
    DISPLAY=":$(cat "$scratch/display")"
    export DISPLAY
    wait_until "$xvfb" display_answers ||
        { cat "$scratch/xvfb-$attempt.log"; echo "Xvfb on $DISPLAY does not answer"; return 1; }

    HOME="$scratch" openbox --sm-disable > "$scratch/openbox-$attempt.log" 2>&1 &
    openbox=$!
    pids+=("$openbox")
    wait_until "$openbox" window_manager_ready ||
        { cat "$scratch/openbox-$attempt.log"; echo "openbox did not start on $DISPLAY"; return 1; }
}

if ! start_desktop 1; then
    echo "starting the desktop once more"
    stop_desktop
    start_desktop 2 || { echo "FAIL: the desktop did not start twice"; exit 1; }
fi

"$@"
