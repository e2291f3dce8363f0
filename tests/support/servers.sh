# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by every script that starts servers of its own: the null-sink test, the accessibility
# tests, the installed game's test and the benchmarks. Each server is started here, waited for
# until it answers, and ended by its PID; nothing of a desktop's own display, sound server or
# speech is met or disturbed.
#
#   skip_without COMMAND...        ends the script as skipped (77) when a command is missing
#   clean_sound_environment WORK   clears the caller's sound settings; fresh HOME and
#                                  XDG_RUNTIME_DIR under WORK (an empty folder of the caller's)
#   start_xvfb LOG [DISPLAY]       Xvfb 1024x768x24 on a free display it picks itself (or on
#                                  DISPLAY); returns once it takes clients, DISPLAY exported
#   start_pulseaudio LOG [ARG...]  PulseAudio at PULSE_SERVER whose default sink is the null sink
#                                  "nullsink"; ARGs go to the daemon
#   wait_for_null_sink PID         waits until the server at PULSE_SERVER answers and has
#                                  nullsink (PID: the server, which must stay alive), then
#                                  makes nullsink the default sink
#   end_processes PID...           SIGTERM, then SIGKILL for any still there after 2 s
#   end_servers                    ends every server started here (and any PID the caller
#                                  added to server_pids), the last first
#   end_at_exit WORK [FUNCTION]    at the script's exit: FUNCTION (the caller's own ends), then
#                                  end_servers, then WORK removed; the exit status is kept
#   descendants_of PID             the PIDs below PID (children, theirs, ...), one a line
#
# A start waits at most SERVER_START_SECONDS (default 30: a loaded machine can take that long);
# a server that does not come up is named with the last lines of its log, and the call fails.

server_pids=()

skip_without() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

clean_sound_environment() {
    local work=$1 name
    # A caller's environment may point sound clients and servers elsewhere: a
    # PULSE_RUNTIME_PATH moves the server's socket away from the address its clients are given,
    # a PULSE_SINK or PIPEWIRE_REMOTE sends the sound to another place, an ALSOFT_DRIVERS plays
    # it nowhere. So every such variable goes, and HOME and the XDG folders become fresh ones,
    # where no client.conf or daemon.conf of the user's can be found.
    while IFS= read -r name; do
        case $name in
        PULSE_* | PIPEWIRE_* | ALSOFT_* | ALSA_* | JACK_* | AUDIODEV | SDL_AUDIODRIVER | \
            XDG_CONFIG_HOME | XDG_CONFIG_DIRS | XDG_DATA_HOME | XDG_STATE_HOME | XDG_CACHE_HOME | \
            DBUS_SESSION_BUS_ADDRESS)
            unset "$name"
            ;;
        esac
    done < <(compgen -e)
    export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # The one server the clients are to meet: the one started in this runtime folder.
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
}

# Says why NAME did not come up, with the end of its LOG, and fails.
server_failed() {
    echo "$1" >&2
    [[ -s $2 ]] && tail -n 20 "$2" >&2
    return 1
}

start_xvfb() {
    local server_log=$1 display_arg=() pid deadline
    [[ -z ${2:-} ]] || display_arg=("$2")
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed (xvfb)" >&2; return 1; }
    # Xvfb writes its display number to the descriptor once it takes clients: a display picked
    # by Xvfb itself is never one another server holds, and no lock file needs to be watched.
    : >"$server_log.display"
    Xvfb "${display_arg[@]}" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
        3>"$server_log.display" >"$server_log" 2>&1 &
    pid=$!
    server_pids+=("$pid")
    deadline=$((SECONDS + ${SERVER_START_SECONDS:-30}))
    until grep -q . "$server_log.display"; do
        kill -0 "$pid" 2>/dev/null || { server_failed "Xvfb did not start" "$server_log"; return 1; }
        ((SECONDS < deadline)) || { server_failed "Xvfb gave no display" "$server_log"; return 1; }
        sleep 0.05
    done
    DISPLAY=:$(head -n 1 "$server_log.display")
    export DISPLAY
}

start_pulseaudio() {
    local server_log=$1
    shift
    command -v pulseaudio >/dev/null || { echo "pulseaudio is not installed" >&2; return 1; }
    command -v pactl >/dev/null || { echo "pactl is not installed (pulseaudio-utils)" >&2; return 1; }
    # Without norewinds=1 the sink rewinds over the start of a new sound and the monitor loses it.
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --log-target=stderr "$@" \
        -L "module-null-sink sink_name=nullsink rate=44100 norewinds=1" \
        -L "module-native-protocol-unix auth-anonymous=1" >"$server_log" 2>&1 &
    server_pids+=("$!")
    wait_for_null_sink "$!" || server_failed "pulseaudio did not start" "$server_log"
}

wait_for_null_sink() {
    local pid=$1 deadline=$((SECONDS + ${SERVER_START_SECONDS:-30}))
    until pactl list short sinks 2>/dev/null | grep -q nullsink; do
        kill -0 "$pid" 2>/dev/null || { echo "the sound server ended" >&2; return 1; }
        ((SECONDS < deadline)) || { echo "the sound server has no nullsink" >&2; return 1; }
        sleep 0.05
    done
    pactl set-default-sink nullsink
}

end_processes() {
    local pid left=() i
    for pid in "$@"; do
        kill "$pid" 2>/dev/null && left+=("$pid")
    done
    # Some servers ignore SIGTERM (speech-dispatcher does): they get SIGKILL.
    for i in $(seq 40); do
        [[ ${#left[@]} -gt 0 ]] || break
        for pid in "${!left[@]}"; do
            kill -0 "${left[$pid]}" 2>/dev/null || unset "left[$pid]"
        done
        [[ $i -lt 40 ]] && sleep 0.05
    done
    for pid in "${left[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
    # Reaps those that are the caller's own children; the others are not waited for.
    for pid in "$@"; do
        wait "$pid" 2>/dev/null || true
    done
}

end_servers() {
    local i
    for ((i = ${#server_pids[@]} - 1; i >= 0; --i)); do
        end_processes "${server_pids[$i]}"
    done
    server_pids=()
}

end_at_exit() {
    servers_work=$1 servers_own_end=${2:-}
    trap servers_exit EXIT
}
servers_exit() {
    local status=$?
    [[ -z $servers_own_end ]] || "$servers_own_end"
    end_servers
    rm -rf "$servers_work"
    exit "$status"
}

descendants_of() {
    local stat line fields pid queue=("$1")
    local -A children=()
    for stat in /proc/[0-9]*/stat; do
        # "pid (name) state ppid ...": the name may hold spaces and brackets, so the fields are
        # read after its last ")".
        read -r line 2>/dev/null <"$stat" || continue
        read -r -a fields <<<"${line##*) }"
        children[${fields[1]}]+=" ${line%% *}"
    done
    while [[ ${#queue[@]} -gt 0 ]]; do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        # Neither PID itself nor the subshell this may run in (as in "< <(descendants_of ...)").
        [[ $pid == "$1" || $pid == "$BASHPID" ]] || echo "$pid"
        read -r -a fields <<<"${children[$pid]:-}"
        queue+=("${fields[@]}")
    done
}
