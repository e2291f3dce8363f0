#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the five cues through the default audio output into a PulseAudio null sink, records
# the sink's monitor and checks that each clip arrived whole.
#
#   run_nullsink_test.sh PLAYER SOUND_DIR              the check (ctest's nullsink_cues)
#   run_nullsink_test.sh PLAYER SOUND_DIR game         records a short game's cues (with
#                                                      NULLSINK_RECORDING), no check
#   run_nullsink_test.sh PLAYER SOUND_DIR latency [N]  play -> first sample at the sink, with
#                                                      the program's mixing periods and with
#                                                      the library's defaults
#
# The server runs with a private HOME and XDG_RUNTIME_DIR and a sound environment cleared of the
# caller's settings (tests/support/servers.sh), so it neither meets nor disturbs a desktop's own, and
# is ended by its PID; the server and the recorder run at real-time priority where allowed. NULLSINK_RECORDING=file.wav keeps the recording;
# NULLSINK_ALSOFT_CONF=file plays with that OpenAL configuration instead of the program's.
# Exit 77 (skipped) only when PulseAudio is not installed.
set -euo pipefail

player=$(realpath "$1")
sounds=$(realpath "$2")
mode=${3:-check}
gap=0.5

# shellcheck source=support/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/servers.sh"
skip_without pulseaudio
work=$(mktemp -d)
recorder_pid=""
end_recorder() { [[ -z $recorder_pid ]] || end_processes "$recorder_pid"; }
end_at_exit "$work" end_recorder

clean_sound_environment "$work"
if [[ -n ${NULLSINK_ALSOFT_CONF:-} ]]; then export ALSOFT_CONF=$NULLSINK_ALSOFT_CONF; fi
# At real-time priority where the system allows it, as a desktop runs its server: a busy
# machine then starves the player under test, not the sink that records it.
start_pulseaudio "$work/server.log" --realtime=yes --high-priority=yes

cd "$sounds"
if [[ $mode == latency ]]; then
    runs=${4:-9}
    echo "== the program's mixing periods"
    "$player" latency "$runs"
    echo "== the library's default periods (ALSOFT_CONF=/dev/null)"
    ALSOFT_CONF=/dev/null "$player" latency "$runs"
    exit 0
fi

# The recorder at real-time priority too, where allowed, so that a load cannot starve it.
realtime=()
chrt -f 10 true 2>/dev/null && realtime=(chrt -f 10)
"${realtime[@]}" parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 \
    -d nullsink.monitor >"$work/recording.raw" &
recorder_pid=$!
# Plays once the recording runs: its stream is connected and has written its first frames.
bytes_per_second=$((44100 * 4))
recorded() { stat -c %s "$work/recording.raw"; }
wait_recorded() { # BYTES: waits until the recording holds that many, at most 30 s
    local deadline=$((SECONDS + 30))
    until [[ $(recorded) -ge $1 ]]; do
        kill -0 "$recorder_pid" 2>/dev/null || { echo "FAIL: the recorder ended"; exit 1; }
        ((SECONDS < deadline)) || { echo "FAIL: the recording stopped at $(recorded) bytes"; exit 1; }
        sleep 0.02
    done
}
wait_recorded $((bytes_per_second / 10))
if [[ $mode == game ]]; then "$player" game; else "$player" play "$gap"; fi
# The last clip's tail and a gap of silence after it: recorded after the player has ended,
# however late a busy machine hands the frames on.
wait_recorded "$(awk -v n="$(recorded)" -v g="$gap" -v r="$bytes_per_second" \
    'BEGIN { printf "%d", n + g * r }')"
end_processes "$recorder_pid"
recorder_pid=""

if [[ -n ${NULLSINK_RECORDING:-} ]]; then
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/recording.raw" "$NULLSINK_RECORDING"
fi
[[ $mode == game ]] || "$player" check "$work/recording.raw" "$sounds" "$gap"
