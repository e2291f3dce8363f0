# Sourced by the benchmark scripts: a private X display and a private sound server with a
# null sink, both started here and ended by their PID when the script exits. Nothing of a
# desktop's own display or sound server is met or disturbed: HOME and XDG_RUNTIME_DIR are
# fresh folders, and the caller's sound settings are cleared (tests/sound_env.sh).
#
#   bench_env_begin              makes the folders; sets BENCH_WORK
#   bench_start_pulse            a PulseAudio server whose default sink is "nullsink"
#   bench_start_xvfb [DISPLAY]   Xvfb on DISPLAY (default :95), 1024x768x24

bench_pids=()

bench_env_end() {
    local status=$?
    local pid
    for pid in "${bench_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ -n ${BENCH_WORK:-} ]] && rm -rf "$BENCH_WORK"
    exit "$status"
}

bench_env_begin() {
    BENCH_WORK=$(mktemp -d)
    # shellcheck source=../tests/sound_env.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../tests/sound_env.sh"
    clean_sound_environment "$BENCH_WORK"
    trap bench_env_end EXIT
    trap 'exit 130' INT TERM
}

bench_start_pulse() {
    command -v pulseaudio >/dev/null || { echo "bench: pulseaudio is not installed" >&2; return 1; }
    # Without norewinds=1 the sink rewinds over the start of a new sound and the monitor loses it.
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --log-target=stderr \
        -L "module-null-sink sink_name=nullsink rate=44100 norewinds=1" \
        -L "module-native-protocol-unix auth-anonymous=1" >"$BENCH_WORK/pulse.log" 2>&1 &
    bench_pids+=($!)
    local pid=$! i
    for i in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$pid" 2>/dev/null || { echo "bench: pulseaudio did not start" >&2; return 1; }
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || { echo "bench: pulseaudio does not answer" >&2; return 1; }
    pactl set-default-sink nullsink
}

bench_start_xvfb() {
    local display=${1:-:95}
    command -v Xvfb >/dev/null || { echo "bench: Xvfb is not installed (xvfb)" >&2; return 1; }
    if [[ -e /tmp/.X${display#:}-lock || -e /tmp/.X11-unix/X${display#:} ]]; then
        echo "bench: display $display is in use; choose another with BENCH_DISPLAY" >&2
        return 1
    fi
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$BENCH_WORK/xvfb.log" 2>&1 &
    bench_pids+=($!)
    local pid=$! i
    export DISPLAY=$display
    for i in $(seq 100); do
        [[ -e /tmp/.X11-unix/X${display#:} ]] && break
        kill -0 "$pid" 2>/dev/null || { echo "bench: Xvfb did not start on $display" >&2; return 1; }
        sleep 0.05
    done
    sleep 0.2
}

# median, then min and max, of the numbers on stdin (one a line)
bench_stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan nan"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
