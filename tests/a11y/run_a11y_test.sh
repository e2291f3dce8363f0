#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a whole game through the accessibility bus, as a screen reader user does.
#   run_a11y_test.sh events BUILD_DIR   the listener's checks (play_to_bingo.py)
#   run_a11y_test.sh orca BUILD_DIR     the same game with Orca listening; then what Orca said
# Everything runs on its own: a fresh runtime folder and home, an Xvfb on a free display, a
# private session bus with its own accessibility bus, a small window manager (so that windows
# are activated and take the focus, as on a desktop), and for Orca a speech-dispatcher of its
# own. Every process the test starts, and every one they start, ends with it: the script is
# their subreaper, so that even a server that detaches itself stays below it and is ended by
# its PID at the end. Exits 77 (skipped) when a tool is missing.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${3:-}" != inner ]; then
    need=(Xvfb dbus-run-session xdotool xprop openbox /usr/libexec/at-spi-bus-launcher /usr/bin/python3)
    # Orca speaks through a speech-dispatcher whose sound goes into a PulseAudio null sink.
    [ "$mode" = orca ] && need+=(/usr/bin/orca speech-dispatcher pulseaudio pactl)
    for tool in "${need[@]}"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 77; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "missing: pyatspi" >&2; exit 77; }

    # A process whose parent ends is handed to the nearest subreaper above it instead of to
    # init; the setting is kept across exec, so the script starts itself again as one.
    if [ -z "${A11Y_SUBREAPER:-}" ]; then
        export A11Y_SUBREAPER=1
        exec /usr/bin/python3 -c 'import ctypes, os, sys
PR_SET_CHILD_SUBREAPER = 36
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("prctl(PR_SET_CHILD_SUBREAPER): " + os.strerror(ctypes.get_errno()))
os.execv("/bin/bash", ["bash"] + sys.argv[1:])' "${BASH_SOURCE[0]}" "$@"
    fi

    # shellcheck source=../support/servers.sh
    source "$here/../support/servers.sh"
    work=$(mktemp -d)
    chmod 700 "$work"
    export A11Y_WORK=$work
    # shellcheck disable=SC2317 # run by the exit trap
    cleanup() {
        local left names=() p
        end_servers
        # Whatever the session left (a server that ignored its end, or detached itself) is
        # ended too, and named.
        mapfile -t left < <(descendants_of $$)
        if [ ${#left[@]} -gt 0 ]; then
            for p in "${left[@]}"; do names+=("$p $(cat "/proc/$p/comm" 2>/dev/null)"); done
            echo "ending what the session left: ${names[*]}"
            end_processes "${left[@]}"
        fi
        if [ -n "${KEEP_A11Y_WORK:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
    }
    trap cleanup EXIT
    start_xvfb "$work/xvfb.log"
    status=0
    # Within ctest's limit (900 s), so that the clean-up above still runs.
    timeout 840 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$mode" "$build" inner || status=$?
    exit $status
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

# shellcheck source=../support/servers.sh
source "$here/../support/servers.sh"
# shellcheck disable=SC2317 # run by the exit trap
finish() {
    # Orca was started by the waiter below, in a subshell of its own.
    [ -s "$work/orca.pid" ] && server_pids+=("$(cat "$work/orca.pid")")
    end_servers
}
trap finish EXIT

# Asking for the accessibility bus starts it (the session bus activates its launcher).
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >"$work/atspi.log" 2>&1
# The display must answer before the window manager comes (on a shared machine openbox twice in
# 15 loaded runs could not open it): say so, with the X server's log, rather than blame openbox.
if ! xprop -root >/dev/null 2>&1; then
    server_failed "the test's X server on $DISPLAY does not answer" "$work/xvfb.log"
    exit 1
fi
openbox --sm-disable >"$work/openbox.log" 2>&1 &
server_pids+=($!)
# A window mapped before the window manager has taken the screen is never activated. Under a
# heavy load openbox took more than a minute to: the wait is long, and ends early if it ends.
openbox_pid=$! deadline=$((SECONDS + 300))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "$openbox_pid" 2>/dev/null ||
        { server_failed "openbox ended before it took the screen" "$work/openbox.log"; exit 1; }
    ((SECONDS < deadline)) ||
        { server_failed "openbox did not take the screen in 300 s" "$work/openbox.log"; exit 1; }
    sleep 0.1
done

# Orca speaks through speech-dispatcher, whose default set-up (with the packages a desktop has)
# speaks through espeak-ng into the user's sound server: with none in the test's runtime folder
# it blocks, and Orca with it. So the test runs a speech-dispatcher of its own before Orca
# starts (Orca then finds it instead of spawning the default one), with a private
# configuration: one output module that makes no sound (the generic module running "true"), and
# its audio output, which must open, into the null sink of a PulseAudio of the test's own.
start_speech() {
    local speech=$work/speech
    mkdir -p "$speech/modules" "$speech/log"
    mkdir -m 0700 "$speech/runtime"
    cat >"$speech/speechd.conf" <<CONF
LogLevel 3
LogDir "$speech/log"
AudioOutputMethod "pulse"
AddModule "silent" "sd_generic" "silent.conf"
DefaultModule silent
CONF
    cat >"$speech/modules/silent.conf" <<'CONF'
GenericExecuteSynth "true"
AddVoice "en" "MALE1" "silent"
AddVoice "ja" "MALE1" "silent"
CONF
    XDG_RUNTIME_DIR=$speech/runtime PULSE_SERVER=unix:$speech/runtime/pulse/native \
        start_pulseaudio "$speech/pulse.log"
    PULSE_SERVER=unix:$speech/runtime/pulse/native \
        speech-dispatcher --run-single --timeout 0 --config-dir "$speech" \
        --log-dir "$speech/log" >"$speech/speechd.out" 2>&1 &
    server_pids+=($!)
    local pid=$! deadline=$((SECONDS + ${SERVER_START_SECONDS:-30}))
    until [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]; do
        kill -0 "$pid" 2>/dev/null ||
            { server_failed "speech-dispatcher did not start" "$speech/log/speech-dispatcher.log"; return 1; }
        ((SECONDS < deadline)) || { echo "speech-dispatcher gave no socket" >&2; return 1; }
        sleep 0.05
    done
}

if [ "$mode" = orca ]; then
    start_speech
    # Orca joins once the grid is filled (see play_to_bingo.py); its debug file shows what it
    # said.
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
    server_pids+=($!)
fi

# The program finds its sounds in the current folder; OpenAL's null device plays them silently.
(cd "$build" && exec env ALSOFT_DRIVERS=null ./Tangomasu3) >"$work/program.log" 2>&1 &
server_pids+=($!)

set +e
(cd "$here" && /usr/bin/python3 play_to_bingo.py "$work/heard.txt")
rc=$?
if [ $rc -eq 0 ] && [ "$mode" = orca ]; then
    /usr/bin/python3 "$here/check_orca_speech.py" "$work/heard.txt" "$ORCA_DEBUG"
    rc=$?
fi
set -e
if [ $rc -ne 0 ]; then
    [ -s "$work/program.log" ] && { echo "--- program.log"; tail -n 20 "$work/program.log"; }
fi
exit $rc
