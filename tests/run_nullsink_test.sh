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
# caller's settings (tests/sound_env.sh), so it neither meets nor disturbs a desktop's own, and
# is ended by its PID. NULLSINK_RECORDING=file.wav keeps the recording;
# NULLSINK_ALSOFT_CONF=file plays with that OpenAL configuration instead of the program's.
# Exit 77 (skipped) only when PulseAudio is not installed.
set -euo pipefail

player=$(realpath "$1")
sounds=$(realpath "$2")
mode=${3:-check}
gap=0.5

if ! command -v pulseaudio >/dev/null; then
    echo "SKIP: pulseaudio is not installed"
    exit 77
fi
for tool in parec pactl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (pulseaudio-utils)"; exit 1; }
done

work=$(mktemp -d)
server_pid=""
recorder_pid=""
finish() {
    local status=$?
    if [[ -n $recorder_pid ]]; then kill "$recorder_pid" 2>/dev/null || true; wait "$recorder_pid" 2>/dev/null || true; fi
    if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    if [[ $status -ne 0 && -f $work/server.log ]]; then
        echo "--- server log"; tail -n 20 "$work/server.log"
    fi
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

# shellcheck source=sound_env.sh
source "$(dirname "${BASH_SOURCE[0]}")/sound_env.sh"
clean_sound_environment "$work"
if [[ -n ${NULLSINK_ALSOFT_CONF:-} ]]; then export ALSOFT_CONF=$NULLSINK_ALSOFT_CONF; fi

# Without norewinds=1 the sink rewinds over the start of a new sound and the recording loses it.
pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --log-target=stderr \
    -L "module-null-sink sink_name=nullsink rate=44100 norewinds=1" \
    -L "module-native-protocol-unix auth-anonymous=1" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$server_pid" 2>/dev/null || { echo "FAIL: pulseaudio did not start"; exit 1; }
    sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "FAIL: pulseaudio does not answer"; exit 1; }
pactl set-default-sink nullsink

cd "$sounds"
if [[ $mode == latency ]]; then
    runs=${4:-9}
    echo "== the program's mixing periods"
    "$player" latency "$runs"
    echo "== the library's default periods (ALSOFT_CONF=/dev/null)"
    ALSOFT_CONF=/dev/null "$player" latency "$runs"
    exit 0
fi

parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 -d nullsink.monitor \
    >"$work/recording.raw" &
recorder_pid=$!
sleep 0.5
if [[ $mode == game ]]; then "$player" game; else "$player" play "$gap"; fi
sleep "$gap"
kill "$recorder_pid"
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""

if [[ -n ${NULLSINK_RECORDING:-} ]]; then
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/recording.raw" "$NULLSINK_RECORDING"
fi
[[ $mode == game ]] || "$player" check "$work/recording.raw" "$sounds" "$gap"
