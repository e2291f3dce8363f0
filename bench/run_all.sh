#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every benchmark of Tangomasu, each figure printed beside the goal it is measured against:
#   start-up     exec -> idle screen painted, and peak memory, against two bare windows
#   cues         play request -> first sample at a PulseAudio null sink; clips whole
#   answer       Enter in the answer box -> status line, cell and cue request done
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
# figures are figures: the script fails only when a measurement could not be made.
set -euo pipefail

# shellcheck source=../tools/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
build=${1:-$top/build-bench}
runs=${RUNS:-20}
plays=${PLAYS:-10}

# The build's own packages (the tests are configured too, so GoogleTest with them), then the
# benchmarks' (procps for free and ps).
packages=("${build_packages[@]}" libx11-dev libxdamage-dev xvfb pulseaudio pulseaudio-utils
          pipewire pipewire-pulse wireplumber dbus imagemagick procps)
install_missing "${packages[@]}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANGOMASU_BENCH=ON \
    -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target Tangomasu3 tangomasu_sounds tangomasu_openal_settings paint_watch \
    bench_bare \
    bench_bare_audio bench_cues bench_answer bench_open

log=$(mktemp)
trap 'rm -f "$log"' EXIT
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
    echo " with the real OpenAL players on a null sink:"
    (
        source "$top/bench/env.sh"
        bench_env_begin
        bench_start_pulse
        BENCH_ANSWER_PLAYERS=real answer_figures "real players"
    )
    echo

    echo "open: word lists of 100 MB and 1 GB without a line end"
    (cd "$build" && "$build/bench/bench_open" 100 1000) | sed 's/^/  /'
} 2>&1 | tee "$log"

echo
echo "== goals"
grep -E "goal" "$log" | grep -vE "^  (pinpon|boo|bingo)" | sed -E 's/^ +/  /'
