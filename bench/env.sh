# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmark scripts: a private X display and a private sound server with a
# null sink, both started here and ended by their PID when the script exits. Nothing of a
# desktop's own display or sound server is met or disturbed: HOME and XDG_RUNTIME_DIR are
# fresh folders, and the caller's sound settings are cleared. The servers are started by the
# tests' own starters (tests/support/servers.sh).
#
#   bench_env_begin              makes the folders; sets BENCH_WORK
#   bench_start_pulse            a PulseAudio server whose default sink is "nullsink"
#   bench_start_pipewire         PipeWire with its PulseAudio server and WirePlumber, the
#                                same "nullsink" as the default sink
#   bench_start_server NAME      one of the two: pulseaudio or pipewire
#   bench_load_begin / _end      one busy loop per CPU at normal priority, and their end
#   bench_start_xvfb [DISPLAY]   Xvfb on DISPLAY (default :95), 1024x768x24
#
# Both servers mix at real-time priority, as a desktop runs them (RTKit grants it there; here
# the scripts run as root or are refused it, which they say).

# shellcheck source=../tests/support/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/servers.sh"
bench_load_pids=()
BENCH_PW_QUANTUM=${BENCH_PW_QUANTUM:-256}

bench_env_end() {
    local status=$?
    bench_load_end
    end_servers
    [[ -n ${BENCH_WORK:-} ]] && rm -rf "$BENCH_WORK"
    exit "$status"
}

bench_env_begin() {
    BENCH_WORK=$(mktemp -d)
    clean_sound_environment "$BENCH_WORK"
    trap bench_env_end EXIT
    trap 'exit 130' INT TERM
}

bench_start_pulse() {
    start_pulseaudio "$BENCH_WORK/pulse.log" --realtime=yes --high-priority=yes
}

bench_start_pipewire() {
    local tool
    for tool in pipewire pipewire-pulse wireplumber; do
        command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; return 1; }
    done
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    export XDG_CONFIG_HOME=$HOME/.config XDG_STATE_HOME=$HOME/.local/state
    unset PIPEWIRE_REMOTE
    # The cues' own rate, so nothing is resampled between the player and the recording. The
    # period (quantum) is pinned at 256 frames, the smallest PipeWire's PulseAudio server gives
    # its clients by default (pulse.min.quantum) and what the recorder asks for anyway: left to
    # change as streams come and go, the graph's change of period lost frames of the recording
    # itself here.
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/bench.conf" <<CONF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.quantum = $BENCH_PW_QUANTUM
    default.clock.min-quantum = $BENCH_PW_QUANTUM
    default.clock.max-quantum = $BENCH_PW_QUANTUM
}
CONF
    # A private session bus for WirePlumber, ended with the rest.
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        >"$BENCH_WORK/dbus.log" 2>&1 &
    server_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    pipewire >"$BENCH_WORK/pipewire.log" 2>&1 &
    server_pids+=($!)
    local pid=$! _
    for _ in $(seq 100); do
        [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break
        sleep 0.05
    done
    wireplumber >"$BENCH_WORK/wireplumber.log" 2>&1 &
    server_pids+=($!)
    pipewire-pulse >"$BENCH_WORK/pipewire-pulse.log" 2>&1 &
    server_pids+=($!)
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    pactl load-module module-null-sink sink_name=nullsink rate=44100 channels=2 \
        >/dev/null || { echo "bench: no null sink in PipeWire" >&2; return 1; }
    wait_for_null_sink "$pid"
}

bench_start_server() {
    case $1 in
    pulseaudio) bench_start_pulse ;;
    pipewire) bench_start_pipewire ;;
    *) echo "bench: unknown sound server $1" >&2; return 1 ;;
    esac
}

# The real-time threads of the server just started, as "tid:policy/priority" words.
bench_server_rt() {
    local pid out=""
    for pid in "${server_pids[@]}"; do
        out+=$(ps -L -o tid=,cls=,rtprio=,comm= -p "$pid" 2>/dev/null | awk '$2 == "RR" || $2 == "FF" { printf " %s:%s/%s", $4, $2, $3 }')
    done
    echo "${out:- none}"
}

bench_load_begin() {
    local n=${1:-$(nproc)} i
    for i in $(seq "$n"); do
        ( while :; do :; done ) &
        bench_load_pids+=($!)
    done
    sleep 0.5
}
bench_load_end() {
    local pid
    for pid in "${bench_load_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    bench_load_pids=()
}

bench_start_xvfb() {
    local display=${1:-:95}
    if [[ -e /tmp/.X${display#:}-lock || -e /tmp/.X11-unix/X${display#:} ]]; then
        echo "bench: display $display is in use; choose another with BENCH_DISPLAY" >&2
        return 1
    fi
    start_xvfb "$BENCH_WORK/xvfb.log" "$display"
}

# median, then min and max, of the numbers on stdin (one a line)
bench_stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan nan"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
