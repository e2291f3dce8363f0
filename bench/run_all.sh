#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every benchmark of Tangomasu, each figure printed beside the goal it is measured against:
#   start-up     exec -> first paint and -> idle screen complete, peak memory and libraries,
#                against two bare windows and the peers (KMines, GNOME Mines), without and with
#                a window manager
#   cues         play request -> first sample at a null sink; clips whole
#   answer       Enter in the answer box -> status line, cell and cue request done
#   key          a key press sent through the X server -> the cue's first sample at the sink
#   open         word lists of 100 MB and 1 GB without a line end, opened and imported: peak
#                memory against the file size
#
#   bash bench/run_all.sh [BUILD_DIR]      (default build-bench; installs what is missing,
#                                           builds with -DTANGOMASU_BENCH=ON, then measures)
#
# Each part starts its own private Xvfb (:95, or BENCH_DISPLAY) and sound server and ends
# them, once with PulseAudio and once with PipeWire (with its PulseAudio server and WirePlumber).
# RUNS (default 20) sets the start-up runs, PLAYS (default 10) the plays of each cue in each of
# the cue measurements (each server, idle and under load; CANDIDATES=1 adds OpenAL's). The
# figures are figures: the script fails only when a measurement could not be made. PRESSES
# (default 20) sets the key presses on each server. Everything runs with a temporary folder of
# its own (TMPDIR), which must be empty at the end: what is left in it is counted.
set -euo pipefail

# shellcheck source=../tools/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
build=${1:-$top/build-bench}
runs=${RUNS:-20}
plays=${PLAYS:-10}
presses=${PRESSES:-20}

# The build's own packages (the tests are configured too, so GoogleTest with them), then the
# benchmarks' (procps for free and ps), the window manager and the peers measured beside the game.
packages=("${build_packages[@]}" libx11-dev libxdamage-dev libxtst-dev xvfb pulseaudio
          pulseaudio-utils pipewire pipewire-pulse wireplumber dbus imagemagick procps openbox
          kmines gnome-mines)
install_missing "${packages[@]}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANGOMASU_BENCH=ON \
    -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-6}" --target Tangomasu3 tangomasu_sounds tangomasu_openal_settings paint_watch \
    bench_bare \
    bench_bare_audio bench_cues bench_answer bench_open

log=$(mktemp)
own_tmp=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$own_tmp"' EXIT
export TMPDIR=$own_tmp
{
    echo "Tangomasu benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "machine: $(nproc) CPUs, $(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)," \
        "$(free -m | awk '/^Mem:/ { printf "%.1f GiB", $2 / 1024 }') memory; load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo

    bash "$top/bench/startup.sh" "$build" "$runs"
    echo

    bash "$top/bench/cues.sh" "$build" "$plays"
    echo

    # QtTest prints "RESULT : Class::function():"row":" and the figure on the next line; the
    # median of five runs of each row.
    answer_figures() {
        local out
        out=$(cd "$build" && "$build/bench/bench_answer" -median 5 2>&1) || {
            echo "answer: the benchmark failed:"
            grep -E "FAIL|Loc:" <<<"$out" | sed 's/^/  /'
            return 1
        }
        awk -v players="$1" '
            /^RESULT/ { sub(/^RESULT : BenchAnswer::/, ""); sub(/:$/, ""); name = $0; next }
            name != "" && /msecs per iteration/ {
                ms = $1
                printf "  %-34s %9.4f ms\n", name, ms
                if (name ~ /^answer/ && ms > worst) { worst = ms; slowest = name }
                name = "" }
            END { printf "  slowest answer, %s: %.4f ms, %s (goal <= 1 ms)  %s\n", players, worst,
                         slowest, worst <= 1.0 ? "met" : "NOT MET" }' <<<"$out"
    }
    echo "answer: Enter in the answer box -> status line, cell and cue request done (QBENCHMARK,"
    echo "median of 5); a hit includes hiding the cell again for the next round (see the last row)"
    echo " with stand-in players that record the requests:"
    answer_figures "stand-in players"
    echo " with the real players on a null sink:"
    (
        source "$top/bench/env.sh"
        bench_env_begin
        bench_start_pulse
        BENCH_ANSWER_PLAYERS=real answer_figures "real players"
    )
    echo

    echo "key: a key press sent through the X server (XTest) into the game window, a miss ->"
    echo "the buzzer's first sample at the null sink (the one latency meter, a real-time"
    echo "recorder); $presses presses on each server, idle; median [min .. max]; and Enter -> the"
    echo "status line repainted on the screen (the X server's damage reports), against a bare Qt"
    echo "window whose label is set on Enter, in turns"
    for server in pulseaudio pipewire; do
        (
            source "$top/bench/env.sh"
            bench_env_begin
            bench_start_server "$server"
            bench_start_xvfb "${BENCH_DISPLAY:-:95}"
            # The repaint does not depend on the server: measured once.
            case $server in
            pulseaudio) name=PulseAudio period=5.0 parts=(keyToSink keyToRepaint) ;;
            pipewire) name=PipeWire parts=(keyToSink)
                      period=$(awk -v q="$BENCH_PW_QUANTUM" 'BEGIN { printf "%.1f", 1000 * q / 44100 }') ;;
            esac
            cd "$build"
            BENCH_LABEL="$name: " BENCH_SINK_PERIOD_MS=$period BENCH_KEY_PRESSES=$presses \
                BENCH_ANSWER_PLAYERS=real QT_QPA_PLATFORM=xcb "$build/bench/bench_answer" \
                "${parts[@]}" 2>&1 | grep -E "key (press|->)|Enter \(XTest\)" ||
                echo "  $name: the key benchmark did not run"
        )
    done
    echo

    echo "open: word lists of 100 MB and 1 GB without a line end"
    (cd "$build" && "$build/bench/bench_open" 100 1000) | sed 's/^/  /'

    leftovers=$(find "$own_tmp" -mindepth 1 -maxdepth 1 | wc -l)
    echo "temporary folder: $leftovers entries left behind by the benchmarks (goal: none)" \
        "$( ((leftovers == 0)) && echo met || echo "NOT MET")"
    find "$own_tmp" -mindepth 1 -maxdepth 1 -printf '  left: %f\n' | head -n 20
} 2>&1 | tee "$log"

echo
echo "== goals"
grep -E "goal" "$log" | grep -vE "^  (pinpon|boo|bingo)" | sed -E 's/^ +/  /'
