#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cue latency and whole clips through the sound servers users have: PulseAudio, and PipeWire
# with its PulseAudio server and WirePlumber, each private with a null sink, started here and
# ended by their PIDs; the cues played as the game plays them, once on an idle machine and once
# under a load of one busy loop per CPU at normal priority (the servers mix at real-time
# priority, as a desktop runs them).
#
#   bench/cues.sh BUILD_DIR [PLAYS]     (default 10 plays of each cue)
#
# CANDIDATES=1 also plays the cues through OpenAL instead of the server's sample cache: with the
# program's own periods, and with its mixing thread at real-time priority (rt-prio), which only
# a process allowed real-time scheduling gets (root here; RTKit is not asked by OpenAL 1.19).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
plays=${2:-10}
source "$here/env.sh"

[[ -x $build/bench/bench_cues ]] || { echo "cues: $build/bench/bench_cues is missing" >&2; exit 1; }
command -v parec >/dev/null || { echo "cues: parec is missing (pulseaudio-utils)" >&2; exit 1; }

# server load back-end: one measurement in its own environment, ended before the next.
measure() {
    local server=$1 load=$2 backend=$3
    (
        bench_env_begin
        bench_start_server "$server"
        local name period
        case $server in
        pulseaudio) name="PulseAudio $(pulseaudio --version | awk '{ print $2 }')"; period=5.0 ;;
        pipewire) name="PipeWire $(pipewire --version | awk '/libpipewire/ { print $4; exit }')"
                  period=$(awk -v q="$BENCH_PW_QUANTUM" 'BEGIN { printf "%.1f", 1000 * q / 44100 }') ;;
        esac
        local args=()
        case $backend in
        streams) export ALSOFT_CONF=$build/tangomasu-openal.conf ;;
        openal) export ALSOFT_CONF=$build/tangomasu-openal.conf; args=(openal) ;;
        openal-rt)
            cp "$build/tangomasu-openal.conf" "$BENCH_WORK/openal-rt.conf"
            printf 'rt-prio = 1\n' >>"$BENCH_WORK/openal-rt.conf" # still in [general]
            export ALSOFT_CONF=$BENCH_WORK/openal-rt.conf; args=(openal) ;;
        esac
        [[ $load == load ]] && bench_load_begin "$(nproc)"
        local label="$name, $load, $backend"
        echo "== cues: $label (server's real-time threads:$(bench_server_rt))"
        cd "$build"
        BENCH_LABEL=$label BENCH_SINK_PERIOD_MS=$period "$build/bench/bench_cues" "$plays" \
            "${args[@]}"
    )
}

backends=(streams)
[[ ${CANDIDATES:-0} == 1 ]] && backends+=(openal openal-rt)
status=0
for server in pulseaudio pipewire; do
    for load in idle load; do
        for backend in "${backends[@]}"; do
            measure "$server" "$load" "$backend" || status=1
        done
    done
done
exit $status
