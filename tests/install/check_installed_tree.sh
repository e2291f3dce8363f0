#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installed Tangomasu: every file in its place, the menu entry and the launcher
# naming the installed program and its data folder by full paths, the metainfo file valid.
#   check_installed_tree.sh ROOT PREFIX [BINDIR]
# ROOT is the staging folder (DESTDIR, or an unpacked package), PREFIX the install prefix as
# the installed files name it (/usr for the Debian package), BINDIR the programs' folder under
# it (bin, the default; games in the Debian package).
set -euo pipefail
root=$1
prefix=$2
bindir=${3:-bin}
top=$root$prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

executables=("$bindir/Tangomasu3" "$bindir/tangomasu")
files=(
    share/tangomasu/pinpon.wav share/tangomasu/boo.wav share/tangomasu/bingo1.wav
    share/tangomasu/bingo2.wav share/tangomasu/bingo3.wav
    share/tangomasu/Tangomasu-sample.tmd share/tangomasu/Tangomasu-sample.tmw
    share/tangomasu/tangomasu-openal.conf
    share/applications/tangomasu.desktop
    share/metainfo/tangomasu.metainfo.xml
    share/icons/hicolor/scalable/apps/tangomasu.svg
)
for size in 16 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/tangomasu.png")
done

for f in "${executables[@]}"; do
    [[ -f $top/$f && -x $top/$f ]] || fail "$prefix/$f is missing or not executable"
done
for f in "${files[@]}"; do
    [[ -f $top/$f && -s $top/$f ]] || fail "$prefix/$f is missing or empty"
done
# Packages compress manual pages; a plain install does not.
man6=$top/share/man/man6
for page in tangomasu Tangomasu3; do
    [ -e "$man6/$page.6" ] || [ -e "$man6/$page.6.gz" ] || fail "manual page $page.6 is missing"
done
# The programs' folder holds the two programs and nothing else: the data lives in
# share/tangomasu/.
extra=$(find "$top/$bindir" -mindepth 1 ! -name Tangomasu3 ! -name tangomasu -printf '%f\n')
[ -z "$extra" ] || fail "$bindir/ also holds: $extra"

entry=$top/share/applications/tangomasu.desktop
if [ -f "$entry" ]; then
    grep -qxF "Exec=$prefix/$bindir/Tangomasu3" "$entry" || fail "the menu entry's Exec= is not $prefix/$bindir/Tangomasu3"
    grep -qxF "Path=$prefix/share/tangomasu" "$entry" || fail "the menu entry's Path= is not $prefix/share/tangomasu"
fi
launcher=$top/$bindir/tangomasu
if [ -f "$launcher" ]; then
    sh -n "$launcher" || fail "the launcher is not a valid shell script"
    grep -qxF "cd '$prefix/share/tangomasu' || exit 1" "$launcher" || fail "the launcher does not change to $prefix/share/tangomasu"
    grep -qxF "exec '$prefix/$bindir/Tangomasu3' \"\$@\"" "$launcher" || fail "the launcher does not start $prefix/$bindir/Tangomasu3"
fi

# The validator of software centres: errors fail, warnings are shown.
metainfo=$top/share/metainfo/tangomasu.metainfo.xml
if [ -f "$metainfo" ]; then
    if command -v appstreamcli >/dev/null 2>&1; then
        said=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || true
        echo "appstreamcli validate:"
        echo "$said"
        if grep -qE '^E:|errors: [0-9]' <<<"$said"; then
            fail "appstreamcli reports errors in the metainfo file"
        fi
    else
        fail "appstreamcli is not installed (package appstream)"
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s) in the installed tree under $top" >&2
    exit 1
fi
echo "installed tree under $top: all files in place"
