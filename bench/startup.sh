#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up figures: from exec to the idle screen fully painted, and peak resident memory, for
# Tangomasu3 and for the two bare baselines (the same widget set without the game; the same
# with the five cues opened through OpenAL), under a private Xvfb with a private sound server,
# so the game finds an audio device as it would on a desktop: once with PulseAudio, once with
# PipeWire and its PulseAudio server.
#
#   bench/startup.sh BUILD_DIR [RUNS]     (default 10 runs of each program)
#
# The three programs take turns (the order rotates every round) after one warm-up round that
# is not counted, so a slow moment of the machine falls on all of them alike.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
runs=${2:-10}
source "$here/env.sh"

watch=$build/bench/paint_watch
for f in "$watch" "$build/bench/bench_bare" "$build/bench/bench_bare_audio" "$build/Tangomasu3"; do
    [[ -x $f ]] || { echo "startup: $f is missing (build with -DTANGOMASU_BENCH=ON)" >&2; exit 1; }
done

# One server's figures, in an environment of its own that ends with it.
startup_on() {
    local server=$1 server_name
    case $server in
    pulseaudio) server_name=PulseAudio ;;
    pipewire) server_name=PipeWire ;;
    esac
    (
    bench_env_begin
    bench_start_server "$server"
    bench_start_xvfb "${BENCH_DISPLAY:-:95}"
    unset ALSOFT_CONF QT_QPA_PLATFORM

    names=(bare audio game)
    declare -A program=([bare]=$build/bench/bench_bare [audio]=$build/bench/bench_bare_audio
                        [game]=$build/Tangomasu3)
    declare -A label=([bare]="bare window" [audio]="bare window + audio" [game]="Tangomasu3")
    results=$BENCH_WORK/results
    : >"$results"

    # The game and the audio baseline open the cues from the current directory.
    cd "$build"
    for round in $(seq 0 "$runs"); do
        for i in 0 1 2; do
            name=${names[$(((round + i) % 3))]}
            shot=()
            [[ $round -eq $runs && $name == game ]] && shot=(--shot "$BENCH_WORK/game.ppm")
            line=$("$watch" "${shot[@]}" "${program[$name]}" 2>>"$BENCH_WORK/programs.log") || {
                echo "startup: ${label[$name]} did not reach a still screen: $line" >&2
                exit 1
            }
            [[ $round -gt 0 ]] && echo "$name $line" >>"$results"
        done
    done

    field() { # name key -> the key's values for that program, one a line
        awk -v n="$1" -v k="$2" '$1 == n { for (i = 2; i <= NF; ++i) { split($i, kv, "=");
            if (kv[1] == k) print kv[2] } }' "$results"
    }
    mib() { awk '{ printf "%.2f\n", $1 / 1024 }'; }

    echo "start-up with $server_name: exec -> idle screen painted (the last damage before 1 s of stillness), and"
    echo "peak RSS (wait4 ru_maxrss); $runs runs of each, alternating; median [min .. max]"
    declare -A paint rss
    for name in "${names[@]}"; do
        read -r pm plo phi < <(field "$name" painted_ms | bench_stats)
        read -r mm _ _ < <(field "$name" map_ms | bench_stats)
        read -r _ rlo rhi < <(field "$name" maxrss_kib | mib | bench_stats)
        paint[$name]=$pm
        rss[$name]=$(field "$name" maxrss_kib | mib | sort -g | awk '{ v[NR] = $1 } END {
            printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
        printf "  %-20s painted %6.1f ms [%5.1f .. %5.1f]  mapped %6.1f ms  peak RSS %6.2f MiB [%.2f .. %.2f]\n" \
            "${label[$name]}" "$pm" "$plo" "$phi" "$mm" "${rss[$name]}" "$rlo" "$rhi"
    done

    verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "NOT MET"; fi; }
    ratio=$(awk -v g="${paint[game]}" -v b="${paint[bare]}" 'BEGIN { printf "%.3f", g / b }')
    audio_ratio=$(awk -v g="${paint[audio]}" -v b="${paint[bare]}" 'BEGIN { printf "%.3f", g / b }')
    extra=$(awk -v g="${rss[game]}" -v a="${rss[audio]}" 'BEGIN { printf "%.2f", g - a }')
    audio_cost=$(awk -v a="${rss[audio]}" -v b="${rss[bare]}" 'BEGIN { printf "%.2f", a - b }')
    printf "  %s: first paint, Tangomasu3 / bare window:        %s   (goal <= 1.15)  %s\n" \
        "$server_name" "$ratio" "$(verdict "$ratio <= 1.15")"
    game_audio=$(awk -v g="${paint[game]}" -v a="${paint[audio]}" 'BEGIN { printf "%.3f", g / a }')
    printf "  %s: first paint, Tangomasu3 / bare window + audio: %s   (goal <= 1)  %s\n" \
        "$server_name" "$game_audio" "$(verdict "$game_audio <= 1")"
    printf "  (bare window + audio / bare window:           %s; audio costs %s MiB)\n" \
        "$audio_ratio" "$audio_cost"
    printf "  %s: peak RSS, Tangomasu3 - (bare window + audio): %s MiB (goal <= 3 MiB)  %s\n" \
        "$server_name" "$extra" "$(verdict "$extra <= 3")"

    # Sounds loaded: the game shows one box at start-up when a cue or the device fails to open, a
    # second top-level window; every run must have had only its own.
    boxless=$(field game windows | awk '$1 == 1' | wc -l)
    printf "  %s: sounds opened (no set-up box):                %s of %s runs (goal: all)  %s\n" \
        "$server_name" "$boxless" "$runs" "$(verdict "$boxless == $runs")"
    # Artwork loaded: the middle of the title picture has many colours; the plain grey that stands
    # in for a missing picture, or an empty box, has one or two.
    if command -v convert >/dev/null && [[ -f $BENCH_WORK/game.ppm ]]; then
        colours=$(convert "$BENCH_WORK/game.ppm" -crop 300x150+170+150 +repage -format %k info:)
        printf "  artwork shown (colours in the title picture): %s (goal: a picture, > 16)  %s\n" \
            "$colours" "$(verdict "$colours > 16")"
        [[ -n ${BENCH_SHOT:-} ]] && convert "$BENCH_WORK/game.ppm" "$BENCH_SHOT"
    else
        echo "  artwork shown: not checked (imagemagick missing)"
    fi
    exit 0
    )
}

status=0
for server in pulseaudio pipewire; do
    startup_on "$server" || status=1
    echo
done
exit $status
