#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private X server (Xvfb, 1366 x 768) with the
# openbox window manager, both ended when the command ends. Each desktop test gets a fresh
# one, so that one test's programs cannot leave the next a busy window manager.
set -euo pipefail
scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests)"; exit 1; }
done

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"

HOME="$scratch" openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
    { cat "$scratch/openbox.log"; echo "FAIL: openbox did not start"; exit 1; }

"$@"
