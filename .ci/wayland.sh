#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: the real program on X11 and on Wayland — the ctest tests labelled "display". Installs
# Xvfb, Weston, Qt's Wayland plugin, a window manager (Openbox) and the X tools they look
# through, then runs them; here a missing tool fails the step instead of skipping the test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
cd "$top"
build=${TANGOMASU_BUILD_DIR:-$top/build}

install_missing "${test_packages_display[@]}"

echo "== the program on X11 and on Wayland"
# The build folder was configured before python3 may have come: configure again so the tests
# are there.
cmake -S . -B "$build" >/dev/null
cmake --build "$build"
TANGOMASU_DISPLAY_REQUIRED=1 ctest --test-dir "$build" -L display --output-on-failure
