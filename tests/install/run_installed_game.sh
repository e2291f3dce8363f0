#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts an installed Tangomasu the way its menu entry does (in the entry's Path=, by the
# entry's Exec=), under an X server of its own, and checks what a player meets first: no error
# box, so the five sounds were found where it started, and the sample lists in the folder of
# the data dialog's open dialog (a sample's bare name typed there opens it). The launcher is
# started from a home folder and must find the sounds too. First of all the game is started in
# an empty folder, where the error box must appear: that shows the check can fail.
#   run_installed_game.sh ROOT PREFIX
# ROOT is a staging folder or an unpacked package whose files name PREFIX (/usr for the
# Debian package). The sound goes to OpenAL's null output, so no sound server is needed and
# the device always opens: an error box can only come from the sound files.
set -euo pipefail
root=$(cd "$1" && pwd)
prefix=$2

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done

entry=$root$prefix/share/applications/tangomasu.desktop
program=$(sed -n 's/^Exec=//p' "$entry")
folder=$(sed -n 's/^Path=//p' "$entry")
if [ -z "$program" ] || [ -z "$folder" ]; then
    echo "the menu entry has no Exec= or Path=" >&2
    exit 1
fi
launcher=$(dirname "$program")/tangomasu
echo "menu entry: Exec=$program Path=$folder"

# shellcheck source=../support/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/servers.sh"
work=$(mktemp -d)
chmod 700 "$work"
game_pid=
cleanup() {
    [ -z "$game_pid" ] || end_processes "$game_pid"
    end_servers
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/runtime" "$work/home" "$work/empty"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# A display of our own, on a number Xvfb picks.
start_xvfb "$work/xvfb.log"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# How many windows with exactly this title are on the screen. The main window and the error
# box both carry the application's title.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
# Waits until COMMAND succeeds, for at most 30 s (a loaded machine can take that long).
wait_until() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
at_least_shown() { [ "$(shown "$1")" -ge "$2" ]; }
# Waits until that many (or more) windows of this title are shown.
wait_shown() { wait_until at_least_shown "$1" "${2:-1}"; }
# How many windows the game shows (its menus' popups among them).
game_windows() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l; }
more_game_windows() { [ "$(game_windows)" -gt "$1" ]; }
# Whether the keyboard focus is in the window with exactly this title.
focus_in() { [ "$(xdotool getwindowfocus)" = "$(xdotool search --onlyvisible --name "^$1\$" | head -n1)" ]; }

start_game() { # FOLDER COMMAND: starts the game there, returns once its window is shown
    local where=$1
    shift
    (cd "$where" && exec "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
    if ! wait_shown Tangomasu; then
        fail "no game window after starting $* in $where"
        cat "$work/game.log" >&2
        return 1
    fi
}
stop_game() {
    end_processes "$game_pid"
    game_pid=
}
# The error box comes up right after the main window; a few seconds are plenty to see it.
error_box_shown() { wait_shown Tangomasu 2; }
no_error_box() {
    local _
    for _ in $(seq 30); do
        [ "$(shown Tangomasu)" -ge 2 ] && return 1
        sleep 0.1
    done
    return 0
}

echo "== started in an empty folder: the error box must appear"
if start_game "$work/empty" "$root$program"; then
    error_box_shown || fail "no error box although the folder holds no sounds"
    stop_game
fi

echo "== started as the menu entry does"
if start_game "$root$folder" "$root$program"; then
    no_error_box || fail "an error box at start-up: the sounds were not found in $folder"
    main=$(xdotool search --onlyvisible --name '^Tangomasu$' | head -n1)
    xdotool windowfocus --sync "$main"
    before=$(game_windows)
    xdotool key alt+f
    wait_until more_game_windows "$before" || fail "Alt+F showed no menu"
    xdotool key n # the start command: the data dialog opens with a new list
    if ! wait_shown NewFile1.tmd; then
        fail "the start command did not open the data dialog"
    else
        dialog=$(xdotool search --onlyvisible --name '^NewFile1\.tmd$' | head -n1)
        xdotool mousemove --window "$dialog" 20 16 click 1 # the open button
        if ! wait_shown '開く'; then
            fail "the open button did not show the open dialog"
        else
            wait_until focus_in '開く' || fail "the open dialog did not take the keyboard focus"
            xdotool type --delay 20 Tangomasu-sample.tmd
            xdotool key Return
            # The data dialog is captioned with the name of the list it opened.
            wait_shown 'Tangomasu-sample\.tmd' ||
                fail "the open dialog's folder has no Tangomasu-sample.tmd"
            no_error_box || fail "an error box after opening the sample list"
        fi
    fi
    stop_game
fi

echo "== the launcher, called from the home folder"
# The launcher names the installed folders; in a staging folder they lie under ROOT.
sed "s|'$prefix/|'$root$prefix/|g" "$root$launcher" >"$work/tangomasu"
chmod +x "$work/tangomasu"
if start_game "$HOME" "$work/tangomasu"; then
    no_error_box || fail "an error box at start-up through the launcher"
    stop_game
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s) with the installed game" >&2
    exit 1
fi
echo "installed game: sounds found from the menu entry's folder and through the launcher, samples in the open dialog"
