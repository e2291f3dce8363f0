#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time, starting from the seeds in corpus/: the readers and the
# codec (fuzz_readers), then the save (fuzz_saver). Exits non-zero when the fuzzer finds a
# crash, a leak, undefined behaviour or a broken invariant; the input that did it is left in
# the build folder's fuzz-artifacts/. Before the timed runs, the fuzz build's own tests (ctest
# label "fuzz": every seed once through each target, and a run that is starved of the CPU) are
# run.
#
#   tests/fuzz/run_fuzz.sh [seconds]      (default 60 for each target; FUZZ_BUILD_DIR sets the
#                                         build folder)
#   FUZZ_TARGET=binary tests/fuzz/run_fuzz.sh [seconds]
#                                         runs that target as it is: no build, no tests first
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build-fuzz}
seconds=${1:-60}

if [ -n "${FUZZ_TARGET:-}" ]; then
    set -- "$FUZZ_TARGET"
else
    if ! command -v clang++ >/dev/null 2>&1; then
        echo "run_fuzz.sh: clang++ not found; the fuzz run needs clang and its libFuzzer" >&2
        exit 1
    fi
    # The whole rules library is instrumented for coverage; the target itself links libFuzzer.
    cmake -S "$source_dir" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DTANGOMASU_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
    cmake --build "$build_dir" --target fuzz_readers fuzz_saver
    ctest --test-dir "$build_dir" -L fuzz --output-on-failure
    set -- "$build_dir/tests/fuzz/fuzz_readers" "$build_dir/tests/fuzz/fuzz_saver"
fi

# New inputs go to a scratch folder, so the seeds in the source tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build_dir/fuzz-artifacts"
cd "$work"

# libFuzzer's own limit per input (-timeout) counts wall-clock time: on a busy machine an input
# that takes milliseconds can wait seconds for the CPU and be reported as a hang. So that limit
# is off, and a hang is caught by CPU time instead, which passes only while the fuzzer really
# runs: an input that never ends spends the whole run's CPU time and then some, while the run
# itself can never spend more CPU seconds than its wall-clock seconds plus its start and its
# final leak check (FUZZ_CPU_MARGIN, 120 s, is room for those). The inputs are bytes in memory
# and scratch files; none can block.
cpu_limit=$((seconds + ${FUZZ_CPU_MARGIN:-120}))
for target in "$@"; do
    name=$(basename "$target")
    mkdir -p "$work/$name"
    status=0
    (
        ulimit -t "$cpu_limit"
        exec "$target" \
            -max_total_time="$seconds" \
            -max_len=16384 \
            -timeout=0 \
            -rss_limit_mb=2048 \
            -print_final_stats=1 \
            -artifact_prefix="$build_dir/fuzz-artifacts/$name-" \
            "$work/$name" "$here/corpus"
    ) || status=$?
    if [ "$status" -eq $((128 + 24)) ] || [ "$status" -eq $((128 + 9)) ]; then
        echo "run_fuzz.sh: $name used more than $cpu_limit s of CPU time in a run of" \
            "$seconds s: an input hangs" >&2
    fi
    [ "$status" -eq 0 ] || exit "$status"
done
