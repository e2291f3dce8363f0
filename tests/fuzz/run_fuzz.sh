#!/bin/sh
# Builds the fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time, starting from the seeds in corpus/. Exits non-zero when the
# fuzzer finds a crash, a leak, undefined behaviour or a broken invariant; the input that did
# it is left in the build folder's fuzz-artifacts/.
#
#   tests/fuzz/run_fuzz.sh [seconds]      (default 60; FUZZ_BUILD_DIR sets the build folder)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build-fuzz}
seconds=${1:-60}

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
cmake --build "$build_dir" --target fuzz_readers

# New inputs go to a scratch folder, so the seeds in the source tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build_dir/fuzz-artifacts"
cd "$work"
"$build_dir/tests/fuzz/fuzz_readers" \
    -max_total_time="$seconds" \
    -max_len=16384 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$build_dir/fuzz-artifacts/" \
    "$work" "$here/corpus"
