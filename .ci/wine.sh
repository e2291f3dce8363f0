#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: the game for Windows, built here with Debian's MinGW-w64 cross compiler from Debian's own
# sources, and tested under Wine in Wine prefixes of its own:
#   1. the libraries (tools/windows-deps.sh: built once on a machine, reused after that);
#   2. the core alone, with no Qt and no sound library (TANGOMASU_CORE_ONLY);
#   3. the whole game and its zip, Tangomasu-<version>-win64.zip;
#   4. the core's GoogleTest programs and the QtTest programs under Wine, on Qt's offscreen
#      platform (built for Windows too) with the Japanese fonts;
#   5. the real program from the unpacked zip, played to bingo by keys on a private Xvfb and
#      heard at a private PulseAudio's null sink (tests/windows/wine_game.py).
# Every tool is installed here; a missing one fails the run. Each stage's time is printed.
set -euo pipefail
# shellcheck source=tools/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
cd "$top"
core_build=${TANGOMASU_MINGW_BUILD_DIR:-$top/build-mingw}
build=${TANGOMASU_WINDOWS_BUILD_DIR:-$top/build-windows}
shots=${TANGOMASU_WINE_SHOTS:-$build/wine-shots}

# The cross compiler and the host's Qt (its tools, and render_icon's SVG renderer), Wine, the
# display, sound and input tools of the tests, the fonts the game's Japanese needs, and the
# toolkit's Japanese texts the zip ships.
install_missing g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build python3 \
    qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-ipafont-gothic fonts-dejavu-core \
    xvfb xauth x11-utils xdotool xclip imagemagick pulseaudio pulseaudio-utils

stage_names=()
stage_times=()
stage_start=$SECONDS
stage_done() {
    stage_names+=("$1")
    stage_times+=($((SECONDS - stage_start)))
    echo "== $1: $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

echo "== the Windows libraries from Debian's sources"
prefix=$(bash tools/windows-deps.sh | tail -n1)
stage_done "Windows libraries ($prefix)"

echo "== the core alone for Windows"
cmake -S "$top" -B "$core_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTANGOMASU_CORE_ONLY=ON
cmake --build "$core_build" -j6
stage_done "core-only build"

echo "== the whole game for Windows and its zip"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DTANGOMASU_WINDOWS_DEPS="$prefix" -DTANGOMASU_SVG=OFF
cmake --build "$build" -j6
cmake --build "$build" --target windows_zip
zip=$(find "$build" -maxdepth 1 -name 'Tangomasu-*-win64.zip' | head -n1)
ls -l "$zip"
stage_done "Windows game and zip"

# Wine's programs live in /usr/lib/wine in Debian's wine64 package.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# A prefix of our own, made afresh and removed afterwards: nothing of an earlier run or of the
# user's own Wine is seen. No Mono or Gecko: nothing here needs them.
work=$(mktemp -d)
cleanup() {
    WINEPREFIX=$work/wineprefix "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# The offscreen platform of a Windows build reads its fonts from one folder: the Japanese
# fonts the layout is measured in, and DejaVu for the rest.
mkdir "$work/fonts"
ln -s /usr/share/fonts/opentype/ipafont-gothic/*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf \
    "$work/fonts/"
# Wine hands a Windows program none of the host's QT_* variables: the font folder goes into
# the prefix's own environment. No crash dialog (it would wait for a click), no sound driver
# (the tests here render through OpenAL's loopback device; the game's own run has its own
# prefix).
"$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "Z:$work/fonts" /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d '' /f >/dev/null 2>&1
stage_done "Wine prefix"

echo "== the core's tests under Wine (the core-only build)"
ctest --test-dir "$core_build" --output-on-failure
stage_done "core-only tests"

# The DLLs of the libraries and of the compiler's runtime, where Wine looks for them.
runtime_dirs=""
for dll in libstdc++-6.dll libwinpthread-1.dll; do
    runtime_dirs+=";Z:$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")"
done
export WINEPATH="Z:$prefix/bin$runtime_dirs"
echo "== the game's tests under Wine"
ctest --test-dir "$build" --output-on-failure -j6 -LE soak
stage_done "Windows tests under Wine"
unset WINEPATH

echo "== the game from its zip under Wine, played to bingo"
python3 tests/windows/wine_game.py "$zip" "$shots"
stage_done "end-to-end game under Wine"

echo "== times of the Windows stages"
for i in "${!stage_names[@]}"; do
    printf '%6d s  %s\n' "${stage_times[$i]}" "${stage_names[$i]}"
done
