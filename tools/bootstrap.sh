#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian 12 machine for Tangomasu, builds it, then starts the game or runs every test.
#   bash tools/bootstrap.sh run    install what is missing, build, start the game
#   bash tools/bootstrap.sh test   install what is missing, build, run all tests (ctest)
set -euo pipefail

mode=${1:-run}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${TANGOMASU_BUILD_DIR:-$top/build}

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libopenal-dev libpulse-dev
          libsndfile1-dev libxcb1-dev fonts-ipafont-gothic qt6-translations-l10n
          googletest) # the sources the core's tests are built on
if [ "$mode" = test ]; then
    # The end-to-end sound test plays through a null sink of a private sound server.
    packages+=(pulseaudio pulseaudio-utils)
    # The installed tree's menu entry and metainfo file go through the desktop's validators.
    packages+=(desktop-file-utils appstream)
    # The safe save's tests kill a save at chosen system calls.
    packages+=(strace)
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
