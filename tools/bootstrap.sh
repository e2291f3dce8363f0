#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian 12 machine for Tangomasu, builds it, then starts the game or runs every test.
#   bash tools/bootstrap.sh run    install what is missing, build, start the game
#   bash tools/bootstrap.sh test   install what is missing, build, run all tests (ctest)
set -euo pipefail

mode=${1:-run}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${TANGOMASU_BUILD_DIR:-$top/build}

packages=("${build_packages[@]}")
if [ "$mode" = test ]; then
    # Every test's tools: on a machine with all of them no test is skipped.
    packages+=("${test_packages_sound[@]}" "${test_packages_install[@]}"
               "${test_packages_display[@]}" "${test_packages_a11y[@]}"
               "${test_packages_files[@]}")
fi

install_missing "${packages[@]}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

case "$mode" in
run)
    # The game looks up its sounds in the current directory: the build folder has them.
    cd "$build"
    exec ./Tangomasu3
    ;;
test)
    own_runtime_dir
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
