#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a whole game through the accessibility bus, as a screen reader user does.
#   run_a11y_test.sh events BUILD_DIR   the listener's checks (play_to_bingo.py)
#   run_a11y_test.sh orca BUILD_DIR     the same game with Orca listening; then what Orca said
# Everything runs on its own: a fresh runtime folder and home, an Xvfb on a free display, a
# private session bus with its own accessibility bus, a small window manager (so that windows
# are activated and take the focus, as on a desktop). Exits 77 (skipped) when a tool is missing.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${3:-}" != inner ]; then
    need=(Xvfb dbus-run-session xdotool xprop openbox /usr/libexec/at-spi-bus-launcher /usr/bin/python3)
    [ "$mode" = orca ] && need+=(/usr/bin/orca)
    for tool in "${need[@]}"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 77; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "missing: pyatspi" >&2; exit 77; }

    work=$(mktemp -d)
    chmod 700 "$work"
    export A11Y_WORK=$work
    xvfb=
    cleanup() {
        [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
        if [ -n "${KEEP_A11Y_WORK:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
    }
    trap cleanup EXIT
    # Xvfb writes the display it chose to fd 3 once it is ready.
    exec 4> >(cat >"$work/display")
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(tr -d '\n' <"$work/display")
    set +e
    timeout 900 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$mode" "$build" inner
    rc=$?
    set -e
    exit $rc
fi

# --- inside the private session bus ---
work=$A11Y_WORK
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Settings live in memory; no desktop settings daemon is needed.
export GSETTINGS_BACKEND=memory
# Qt joins the accessibility bus without a desktop asking it to.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pids=()
finish() {
    local p
    [ -s "$work/orca.pid" ] && pids+=("$(cat "$work/orca.pid")")
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    sleep 0.5
    # Orca does not always end on a plain kill.
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
}
trap finish EXIT

# Asking for the accessibility bus starts it (the session bus activates its launcher).
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >"$work/atspi.log" 2>&1
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# A window mapped before the window manager has taken the screen is never activated.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

if [ "$mode" = orca ]; then
    # Orca joins once the grid is filled (see play_to_bingo.py). No sound device: its speech
    # goes nowhere, and its debug file shows what it said.
    export A11Y_JOIN=$work/join ORCA_DEBUG=$work/orca.debug
    (
        while [ ! -e "$A11Y_JOIN.filled" ]; do sleep 0.2; done
        /usr/bin/python3 "$here/orca_alone.py" --debug-file "$ORCA_DEBUG" >"$work/orca.log" 2>&1 &
        echo $! >"$work/orca.pid"
        for _ in $(seq 300); do
            grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$ORCA_DEBUG" 2>/dev/null && break
            sleep 0.2
        done
        touch "$A11Y_JOIN.ready"
    ) &
    pids+=($!)
fi

# The program finds its sounds in the current folder; OpenAL's null device plays them silently.
(cd "$build" && exec env ALSOFT_DRIVERS=null ./Tangomasu3) >"$work/program.log" 2>&1 &
pids+=($!)

set +e
(cd "$here" && /usr/bin/python3 play_to_bingo.py "$work/heard.txt")
rc=$?
if [ $rc -eq 0 ] && [ "$mode" = orca ]; then
    /usr/bin/python3 "$here/check_orca_speech.py" "$work/heard.txt" "$ORCA_DEBUG"
    rc=$?
fi
set -e
if [ $rc -ne 0 ]; then
    for log in program; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log"; tail -n 20 "$work/$log.log"; }
    done
fi
exit $rc
