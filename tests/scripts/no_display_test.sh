#!/usr/bin/env bash
# Starts each program given where it cannot open its windows: with no display at all (no
# DISPLAY, no WAYLAND_DISPLAY, no Qt platform chosen), and with DISPLAY or "-display" naming a
# display nobody serves. Each says what it tried, how to get a display (the user's arguments
# kept), and ends with status 2, before Qt's platform plugin can abort it. "--help" prints
# the usage and ends with 0, with no display needed.
set -uo pipefail
ulimit -c 0
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# A display number no X server of this machine serves: neither its socket nor its lock exists.
unserved=""
for n in $(seq 93 400); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        unserved=":$n"
        break
    fi
done
[ -n "$unserved" ] || { echo "FAIL: every display from :93 to :400 is served"; exit 1; }

# run WHAT EXPECTED_STATUS [VARIABLE=value...] COMMAND...: runs the command in an environment
# without a display, with the variables given; sets `output`.
run() {
    local what="$1" expected="$2" status
    shift 2
    output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1)"
    status=$?
    [ "$status" = "$expected" ] || fail "$what ended with status $status: $output"
}

# check_unreached HOW: the last run of the program `name`, started HOW, said that it could not
# reach the unserved display, in place of Qt's abort.
check_unreached() {
    grep -qF "$name: cannot open its windows on the X display \"$unserved\": could not connect to display $unserved" <<< "$output" ||
        fail "$name $1 does not say which display it could not reach: $output"
    if grep -q "Reinstalling" <<< "$output"; then fail "$name $1 shows Qt's abort: $output"; fi
}

for program in "$@"; do
    name="$(basename "$program")"
    run "$name without a display" 2 timeout 60 "$program"
    grep -q "^$name: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)" <<< "$output" ||
        fail "$name does not say that it found no display: $output"
    grep -qF "xvfb-run -a $program" <<< "$output" ||
        fail "$name does not say how to get a display: $output"

    run "$name with DISPLAY=$unserved" 2 DISPLAY="$unserved" timeout 60 "$program"
    check_unreached "with DISPLAY=$unserved"
    run "$name -display $unserved" 2 timeout 60 "$program" -display "$unserved" "my file.gif"
    check_unreached "-display $unserved"
    grep -qF "xvfb-run -a $program 'my file.gif'" <<< "$output" ||
        fail "$name's virtual display command drops the user's arguments: $output"

    for option in --help -h; do
        run "$name $option" 0 timeout 60 "$program" "$option"
        grep -q "^Usage: $name \[options\] \[file\]" <<< "$output" ||
            fail "$name $option does not print its usage: $output"
        grep -q -- "--check-installation" <<< "$output" ||
            fail "$name $option does not list its options: $output"
    done
done
[ "$failed" = 0 ] && echo "ok"
exit "$failed"
