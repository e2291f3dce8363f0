#!/usr/bin/env bash
# Cue latency and whole clips through a real sound server: a private PulseAudio server with a
# null sink, started here and ended by its PID; the cues played as the game plays them.
#
#   bench/cues.sh BUILD_DIR [PLAYS]     (default 10 plays of each cue)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
plays=${2:-10}
source "$here/env.sh"

[[ -x $build/bench/bench_cues ]] || { echo "cues: $build/bench/bench_cues is missing" >&2; exit 1; }
command -v parec >/dev/null || { echo "cues: parec is missing (pulseaudio-utils)" >&2; exit 1; }

bench_env_begin
bench_start_pulse
# The program's own mixing periods, as the game plays with them.
unset ALSOFT_CONF
cd "$build"
"$build/bench/bench_cues" "$plays"
