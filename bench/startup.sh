#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up figures: from exec to the first paint and to the idle screen complete, peak resident
# memory and the libraries mapped, for Tangomasu3, the two bare baselines (the same widget set
# without the game; the same that also opens what the game opens for its cues: a libpulse
# connection and a stream per cue) and the peers (KMines, GNOME Mines, where installed), under
# a private Xvfb with a private sound server, once with PulseAudio and once with PipeWire and
# its PulseAudio server, each without and with a window manager (Openbox).
#
#   bench/startup.sh BUILD_DIR [RUNS]     (default 10 runs of each program)
#
# The programs take turns (the order rotates every round) after one warm-up round that is not
# counted, so a slow moment of the machine falls on all of them alike.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
runs=${2:-10}
source "$here/env.sh"

watch=$build/bench/paint_watch
for f in "$watch" "$build/bench/bench_bare" "$build/bench/bench_bare_audio" "$build/Tangomasu3"; do
    [[ -x $f ]] || { echo "startup: $f is missing (build with -DTANGOMASU_BENCH=ON)" >&2; exit 1; }
done

# One server's figures with or without a window manager, in an environment of its own that ends
# with it.
startup_on() {
    local server=$1 wm=$2 server_name
    case $server in
    pulseaudio) server_name=PulseAudio ;;
    pipewire) server_name=PipeWire ;;
    esac
    (
    bench_env_begin
    bench_start_server "$server"
    bench_start_xvfb "${BENCH_DISPLAY:-:95}"
    unset ALSOFT_CONF QT_QPA_PLATFORM
    local where="$server_name, no window manager"
    if [[ $wm == openbox ]]; then
        command -v openbox >/dev/null || { echo "startup: openbox is not installed" >&2; exit 1; }
        openbox --sm-disable >"$BENCH_WORK/openbox.log" 2>&1 &
        server_pids+=($!)
        sleep 1 # it has taken the screen
        where="$server_name, Openbox"
    fi

    names=(bare audio game)
    declare -A program=([bare]=$build/bench/bench_bare [audio]=$build/bench/bench_bare_audio
                        [game]=$build/Tangomasu3 [kmines]=/usr/games/kmines
                        [gnome-mines]=/usr/games/gnome-mines)
    declare -A label=([bare]="bare window" [audio]="bare window + audio" [game]="Tangomasu3"
                      [kmines]="kmines (peer)" [gnome-mines]="gnome-mines (peer)")
    local peer
    for peer in kmines gnome-mines; do
        [[ -x ${program[$peer]} ]] && names+=("$peer")
    done
    results=$BENCH_WORK/results
    : >"$results"

    # The game and the audio baseline open the cues from the current directory.
    cd "$build"
    for round in $(seq 0 "$runs"); do
        for i in "${!names[@]}"; do
            name=${names[$(((round + i) % ${#names[@]}))]}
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
    median() { bench_stats | awk '{ print $1 }'; }

    echo "start-up with $where: exec -> first paint (the first damage) and -> idle screen"
    echo "complete (the last damage before 1 s of stillness); peak RSS (wait4 ru_maxrss); shared"
    echo "libraries mapped; $runs runs of each, alternating; median [min .. max]"
    declare -A first complete rss
    for name in "${names[@]}"; do
        read -r fm flo fhi < <(field "$name" first_damage_ms | bench_stats)
        read -r pm plo phi < <(field "$name" painted_ms | bench_stats)
        read -r mm _ _ < <(field "$name" map_ms | bench_stats)
        first[$name]=$fm
        complete[$name]=$pm
        rss[$name]=$(field "$name" maxrss_kib | mib | median)
        libraries=$(field "$name" libraries | median)
        printf "  %-20s first paint %6.1f ms [%5.1f .. %5.1f]  complete %6.1f ms [%5.1f .. %5.1f]  mapped %6.1f ms  peak RSS %6.2f MiB  %3.0f libraries\n" \
            "${label[$name]}" "$fm" "$flo" "$fhi" "$pm" "$plo" "$phi" "$mm" "${rss[$name]}" "$libraries"
    done

    verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "NOT MET"; fi; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
    local r
    r=$(ratio "${first[game]}" "${first[bare]}")
    printf "  %s: first paint, Tangomasu3 / bare window:                   %s (goal <= 1.15)  %s\n" \
        "$where" "$r" "$(verdict "$r <= 1.15")"
    r=$(ratio "${complete[game]}" "${complete[bare]}")
    printf "  %s: idle screen complete, Tangomasu3 / bare window:          %s (goal <= 1.15)  %s\n" \
        "$where" "$r" "$(verdict "$r <= 1.15")"
    r=$(ratio "${complete[game]}" "${complete[audio]}")
    printf "  %s: idle screen complete, Tangomasu3 / bare window + audio:  %s (goal <= 1)  %s\n" \
        "$where" "$r" "$(verdict "$r <= 1")"
    r=$(awk -v g="${rss[game]}" -v a="${rss[audio]}" 'BEGIN { printf "%.2f", g - a }')
    printf "  %s: peak RSS, Tangomasu3 - (bare window + audio): %s MiB (goal <= 3 MiB)  %s\n" \
        "$where" "$r" "$(verdict "$r <= 3")"
    printf "  (bare window + audio / bare window: %s; the sound path costs %s MiB)\n" \
        "$(ratio "${complete[audio]}" "${complete[bare]}")" \
        "$(awk -v a="${rss[audio]}" -v b="${rss[bare]}" 'BEGIN { printf "%.2f", a - b }')"

    # Sounds loaded: the game shows one box at start-up when a cue or the device fails to open, a
    # second top-level window; every run must have had only its own.
    boxless=$(field game windows | awk '$1 == 1' | wc -l)
    printf "  %s: sounds opened (no set-up box): %s of %s runs (goal: all)  %s\n" \
        "$where" "$boxless" "$runs" "$(verdict "$boxless == $runs")"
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
    for wm in none openbox; do
        startup_on "$server" "$wm" || status=1
        echo
    done
done
exit $status
