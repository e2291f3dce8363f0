#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry passes desktop-file-validate without a single remark: its hints (such as two
# main categories, which some menus answer by listing the game twice) count as failures here.
#   validate_desktop_entry.sh FILE.desktop
set -euo pipefail
entry=$1
if ! command -v desktop-file-validate >/dev/null 2>&1; then
    echo "desktop-file-validate is not installed (package desktop-file-utils)" >&2
    exit 1
fi
[ -f "$entry" ] || { echo "no desktop entry at $entry" >&2; exit 1; }
status=0
said=$(desktop-file-validate "$entry" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$said" ]; then
    echo "desktop-file-validate $entry (exit $status):" >&2
    echo "$said" >&2
    exit 1
fi
echo "desktop-file-validate: no remarks on $entry"
