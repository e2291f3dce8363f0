#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: the widget-free core and its tests built for Windows with Debian's MinGW-w64 cross
# compiler and run under Wine, in a fresh Wine prefix of their own: the codec, the line
# rules, both file formats with the error codes the Windows calls give, the atomic save, the
# paths and the rules. Qt is not packaged for MinGW on Debian, so this build is the core alone.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
cd "$top"
build=${TANGOMASU_MINGW_BUILD_DIR:-$top/build-mingw}

packages=(g++-mingw-w64-x86-64 wine64 googletest cmake ninja-build)
install_missing "${packages[@]}"

echo "== the core and its tests for Windows (MinGW-w64), run under Wine"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTANGOMASU_CORE_ONLY=ON
cmake --build "$build"

# A prefix of our own, made afresh and removed afterwards: nothing of an earlier run or of the
# user's own Wine is seen. No Mono or Gecko: the tests are console programs.
# Debian's wine64 package puts its programs in /usr/lib/wine; the toolchain file finds them there.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure
