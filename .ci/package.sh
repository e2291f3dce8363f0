#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: the Debian package, built by Debian's own tools from a copy of the tree, checked by
# lintian (errors fail), its menu entry by desktop-file-validate, its metainfo file by
# appstreamcli (errors fail), its manual pages by man; then unpacked into a staging folder,
# checked file by file, and the game started from there as its menu entry starts it.
#
# The package is built with DEB_BUILD_OPTIONS=nocheck: the same tests have already run in
# this CI run (ctest, natively), and a third run would only cost minutes. A build without
# nocheck runs them all (dh_auto_test) and needs the <!nocheck> build dependencies too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

# git lists the files to copy; man-db renders the manual pages.
needed=(build-essential dpkg-dev debhelper git lintian desktop-file-utils appstream man-db xvfb
        xauth xdotool)
install_missing "${needed[@]}"
# The build dependencies are those debian/control names (without the tests' own).
if ! (cd "$top" && dpkg-checkbuilddeps -Pnocheck); then
    apt_update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q \
        --no-install-recommends -Pnocheck "$top"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-buildpackage builds in the tree and writes the package beside it: a copy keeps the
# checkout clean. Only the files git knows of (and new ones not ignored) are copied.
echo "== building the Debian package"
mkdir "$work/tangomasu"
git -C "$top" ls-files -z --cached --others --exclude-standard |
    (cd "$top" && tar --null -T - -cf -) | tar -x -C "$work/tangomasu"
(cd "$work/tangomasu" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck)
deb=$(ls "$work"/tangomasu_*.deb)
changes=$(ls "$work"/tangomasu_*.changes)

echo "== lintian"
# Errors fail; every other tag is shown.
lintian --pedantic --info --fail-on error "$changes"

echo "== dpkg-deb --contents"
dpkg-deb --contents "$deb"
stage=$work/stage
dpkg-deb -x "$deb" "$stage"

echo "== the installed tree, the menu entry and the metainfo file"
bash "$top/tests/install/check_installed_tree.sh" "$stage" /usr games
bash "$top/tests/install/validate_desktop_entry.sh" "$stage/usr/share/applications/tangomasu.desktop"

echo "== the manual pages"
for page in tangomasu Tangomasu3; do
    rendered=$(MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/$page.6.gz" 2>"$work/man.err")
    if [ -s "$work/man.err" ] || ! grep -q "Tangomasu3" <<<"$rendered"; then
        echo "man could not render $page.6:" >&2
        cat "$work/man.err" >&2
        exit 1
    fi
    echo "$page.6: $(wc -l <<<"$rendered") lines"
done

echo "== the installed game"
bash "$top/tests/install/run_installed_game.sh" "$stage" /usr
