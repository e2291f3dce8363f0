#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: the accessibility tests (ctest label "a11y"): a whole game played through the desktop's
# accessibility bus. Installs what they need, then runs them against the native build; they
# fail loudly here instead of skipping.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
cd "$top"

install_missing "${test_packages_a11y[@]}"

echo "== the game through the accessibility bus"
build=${TANGOMASU_BUILD_DIR:-$top/build}
# A skip (77) here would mean a missing tool: count it as a failure.
ctest --test-dir "$build" --output-on-failure -L a11y --no-tests=error 2>&1 | tee "$build/a11y.log"
if grep -q "Not Run\|\*\*\*Skipped" "$build/a11y.log"; then
    echo "an accessibility test was skipped" >&2
    exit 1
fi
