#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cues against a sound server that fails, with a PulseAudio of this script's own: a player
# must never wait on it for long, and must be heard again once a server is back.
#
#   server_faults.sh PLAYER SOUND_DIR CASE
#
#   stopped-before-start  the server is stopped (SIGSTOP) before the player starts: the set-up
#                         and every play return at once, and the player ends within a second
#                         of its last answer, while the server stays stopped
#   stopped-during-play   the same with the server stopped while the player answers
#   killed-and-restarted  the server is killed (SIGKILL) while the player answers and a new one
#                         is started: the cues the player plays after that are heard in it
#   stopped-then-restarted  the same with a server that was stopped before the player started,
#                         so that the player has never had an answer from it
#
# PLAYER is tests/audio/nullsink_play. Exit 77 (skipped) only when PulseAudio is not installed.
set -euo pipefail

player=$(realpath "$1")
sounds=$(realpath "$2")
case_name=$3

# shellcheck source=../support/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/servers.sh"
skip_without pulseaudio
work=$(mktemp -d)
player_pid=""
recorder_pid=""
stopped_pid=""
end_own() {
    # A stopped server is let go on again, so that it can end as it is told to.
    [[ -z $stopped_pid ]] || kill -CONT "$stopped_pid" 2>/dev/null || true
    [[ -z $player_pid ]] || end_processes "$player_pid"
    [[ -z $recorder_pid ]] || end_processes "$recorder_pid"
}
end_at_exit "$work" end_own
clean_sound_environment "$work"
cd "$sounds"

count=12 # answers
gap=0.4  # seconds between them

# Runs the player in the background; `finished` waits for it and checks that it ended within a
# second of its last answer (its set-up may take half a second against a stopped server).
started_at=0
start_player() {
    started_at=$EPOCHREALTIME
    "$player" answers "$count" "$gap" >"$work/player.log" 2>&1 &
    player_pid=$!
}
finished() {
    local status=0 took limit
    wait "$player_pid" || status=$?
    player_pid=""
    cat "$work/player.log"
    took=$(awk -v a="$started_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    limit=$(awk -v n="$count" -v g="$gap" 'BEGIN { printf "%.2f", n * g + 1.5 }')
    echo "the player ran $took s (answers $count x $gap s; at most $limit s allowed)"
    [[ $status -eq 0 ]] || { echo "FAIL: the player waited on the server (exit $status)"; return 1; }
    awk -v t="$took" -v l="$limit" 'BEGIN { exit !(t <= l) }' ||
        { echo "FAIL: the player did not end within a second of its last answer"; return 1; }
}

server() { start_pulseaudio "$work/server-$1.log"; }
newest_server() { echo "${server_pids[-1]}"; }

case $case_name in
stopped-before-start)
    server 1
    stopped_pid=$(newest_server)
    kill -STOP "$stopped_pid"
    start_player
    finished
    ;;
stopped-during-play)
    server 1
    start_player
    sleep 1.2
    stopped_pid=$(newest_server)
    kill -STOP "$stopped_pid"
    finished
    ;;
killed-and-restarted | stopped-then-restarted)
    # Answers further apart than the chime is long, so that each one is a clip of its own.
    count=12
    gap=1.0
    server 1
    [[ $case_name == stopped-* ]] && kill -STOP "$(newest_server)"
    start_player
    sleep 1.2
    kill -KILL "$(newest_server)"
    wait "$(newest_server)" 2>/dev/null || true
    # A while with no server at all: the player's attempts meanwhile are refused.
    sleep 2.5
    server 2
    parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        -d nullsink.monitor >"$work/after.raw" &
    recorder_pid=$!
    finished
    end_processes "$recorder_pid"
    recorder_pid=""
    # The player looks for a lost server once a second: of the seven or so answers after the
    # restart, all but the first one or two are heard.
    "$player" heard "$work/after.raw" 5 || { echo "FAIL: the cues were not heard again"; exit 1; }
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok"
