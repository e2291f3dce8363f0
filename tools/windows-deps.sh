#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries the game needs on Windows — qtbase, OpenAL Soft, libsndfile — built
# from Debian's own source packages with Debian's MinGW-w64 cross compiler (POSIX threads, the
# model the game's std::thread needs) into one prefix outside the checkout. Qt is not packaged
# for MinGW on Debian, and a build from the archive's sources is one anybody here can repeat.
#
# The prefix is named by a key made of the source versions, the compiler's version, this
# script and the toolchain file, so a second run on the same machine finds it and takes seconds;
# a change of any of them builds a new prefix beside the old one. The build log goes to stderr;
# the last line on stdout is the prefix.
#
#   bash tools/windows-deps.sh            builds what is missing, prints the prefix
#   TANGOMASU_WINDOWS_DEPS_CACHE=DIR      where the prefixes live (/var/cache/tangomasu/windows-deps)
#   TANGOMASU_WINDOWS_DEPS_JOBS=N         parallel jobs of the builds (8)
set -euo pipefail
# shellcheck source=tools/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cache=${TANGOMASU_WINDOWS_DEPS_CACHE:-/var/cache/tangomasu/windows-deps}
jobs=${TANGOMASU_WINDOWS_DEPS_JOBS:-8}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
sources=(qt6-base openal-soft libsndfile)

# The cross compiler, the tools that unpack a source package and build it, and the host's own
# Qt of the same version, whose moc, rcc and uic a cross-built Qt uses (QT_HOST_PATH).
install_missing g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    dpkg-dev cmake ninja-build pkg-config perl qt6-base-dev qt6-base-dev-tools >&2

# The source packages come through apt-get source from Debian's archive, with lists of our own
# in the cache (the machine's apt sources stay as they are): Qt and libsndfile from bookworm, the
# release the host's Qt of the same version comes from. The archive serves neither bookworm's
# nor trixie's qt6-svg source here, nor bookworm's openal-soft: OpenAL Soft is trixie's upstream
# tarball (served without its Debian packaging, which only packs it for Linux), and the game is
# built without Qt's SVG module on Windows (its pictures come drawn at build time).
apt_dir=$cache/apt
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
declare -A suite=([qt6-base]=bookworm [libsndfile]=bookworm [openal-soft]=trixie)

ensure_lists() {
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg s
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    if [ ! -e "$apt_dir/sources.list" ] || [ -z "$(find "$apt_dir/lists" -name '*_Sources*' -mtime -7)" ]; then
        for s in bookworm bookworm-updates trixie; do
            echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $s main"
        done >"$apt_dir/sources.list"
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main" \
            >>"$apt_dir/sources.list"
        apt-get "${apt_opts[@]}" update -q >&2
    fi
}

# The version apt-get source takes of a package in its suite (without an epoch, as the file
# names have it).
source_version() {
    apt-get "${apt_opts[@]}" source --print-uris "$1/${suite[$1]}" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p"
}

ensure_lists
declare -A version
for s in "${sources[@]}"; do
    version[$s]=$(source_version "$s")
    [ -n "${version[$s]}" ] || { echo "No source package $s in ${suite[$s]}" >&2; exit 1; }
done
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(
    for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done
    echo "g++-posix=$compiler"
    sha256sum "${BASH_SOURCE[0]}" "$toolchain" | cut -d' ' -f1
)
key=$(sha256sum <<<"$key" | cut -c1-16)
prefix=$cache/$key
if [ -e "$prefix/.complete" ]; then
    echo "Windows libraries: reusing $prefix" >&2
    echo "$prefix"
    exit 0
fi

# One build of a key at a time: a second run waits for the first and then finds it done.
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
flock 9
if [ -e "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work=$cache/$key.work
mkdir -p "$work" "$prefix/share/tangomasu"
# Qt keeps the toolchain file's path in the prefix (qt-cmake loads it again): a copy inside the
# prefix keeps the prefix whole when the checkout it was built from has gone.
cp "$toolchain" "$prefix/share/tangomasu/mingw-w64-x86_64.cmake"
prefix_toolchain=$prefix/share/tangomasu/mingw-w64-x86_64.cmake

# Unpacks a source package into the work folder and prints its folder: Debian's package with
# its patches where the archive serves it whole, else the upstream tarball apt-get fetched
# (checked against the archive's Sources list all the same).
unpack() {
    local s=$1 dir
    dir=$(find "$work/$s" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1)
    if [ -z "$dir" ]; then
        rm -rf "${work:?}/$s"
        mkdir -p "$work/$s"
        (cd "$work/$s" && apt-get "${apt_opts[@]}" source --download-only -q "$s/${suite[$s]}" >&2) || true
        local dsc orig
        dsc=$(find "$work/$s" -name "${s}_*.dsc" | head -n1)
        orig=$(find "$work/$s" -name "${s}_*.orig.tar.*" | head -n1)
        if [ -n "$dsc" ] && (cd "$work/$s" && dpkg-source -x "$dsc" >&2); then
            :
        elif [ -n "$orig" ]; then
            echo "$s: the archive serves only the upstream tarball; building it as it is" >&2
            tar -xf "$orig" -C "$work/$s"
        else
            echo "$s: apt-get source fetched nothing" >&2
            return 1
        fi
        dir=$(find "$work/$s" -mindepth 1 -maxdepth 1 -type d | head -n1)
    fi
    echo "$dir"
}

# Our own change to a source, applied once on unpacking: MinGW-w64 10 (Debian 12) runs a
# thread_local's destructor after the thread's emulated TLS block is freed, so Qt's per-thread
# PCRE2 JIT stack (a thread_local unique_ptr) was freed from garbage at the end of every thread
# that had matched a pattern: a crash in one start of the game in three or four under Wine,
# when the thread that draws the title picture ends. A trivially destructible pointer instead;
# the larger JIT stack a deep match may make stays allocated after its thread.
fix_qt6_base() {
    local file=$1/src/corelib/text/qregularexpression.cpp
    local old='static thread_local std::unique_ptr<pcre2_jit_stack_16, PcreJitStackFree> jitStacks;'
    grep -qF "$old" "$file" || { echo "qt6-base: $file has changed" >&2; return 1; }
    sed -i "s|^$old\$|struct JitStackPointer {\
    pcre2_jit_stack_16 *stack = nullptr;\
    pcre2_jit_stack_16 *get() const { return stack; }\
    bool operator!() const { return !stack; }\
    void reset(pcre2_jit_stack_16 *s) { stack = s; }\
};\
static thread_local JitStackPointer jitStacks;|" "$file"
}

# Configures, builds and installs one CMake project into the prefix, once.
build() {
    local s=$1 src
    shift
    [ -e "$prefix/.done-$s" ] && return 0
    local start=$SECONDS
    src=$(unpack "$s") || exit 1
    if declare -F "fix_${s//-/_}" >/dev/null && [ ! -e "$src/.tangomasu-fixed" ]; then
        "fix_${s//-/_}" "$src"
        touch "$src/.tangomasu-fixed"
    fi
    echo "== $s ${version[$s]} for Windows" >&2
    rm -rf "$work/$s-build"
    cmake -S "$src" -B "$work/$s-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_TOOLCHAIN_FILE="$prefix_toolchain" \
        -DTANGOMASU_WINDOWS_DEPS="$prefix" "$@" >&2
    cmake --build "$work/$s-build" -j "$jobs" >&2
    cmake --install "$work/$s-build" >&2
    touch "$prefix/.done-$s"
    echo "== $s built in $((SECONDS - start)) s" >&2
}

# WAV is all the game plays: no codec libraries, no programs.
build libsndfile -DBUILD_SHARED_LIBS=ON -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF \
    -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON

# Windows' own audio through WASAPI (under Wine: winepulse, then PulseAudio), which must be
# found; the older WinMM and DirectSound back ends stay as fallbacks.
build openal-soft -DALSOFT_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON -DALSOFT_EXAMPLES=OFF \
    -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF \
    -DALSOFT_REQUIRE_WASAPI=ON

# What the game uses of Qt: Core, Gui, Widgets, Test and the Windows platform plugin. The
# bundled third-party libraries, since MinGW has none of them here. Debian's tarball has no
# src/3rdparty/wintab, which tablet events need; 6.4.2's Windows plugin does not compile with
# OpenGL off, so it stays on.
build qt6-base -DQT_HOST_PATH=/usr -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF

touch "$prefix/.complete"
rm -rf "$work"
echo "Windows libraries: built in $prefix" >&2
echo "$prefix"
