#!/usr/bin/env bash
# CI: the real program on X11 and on Wayland — the ctest tests labelled "display". Installs
# Xvfb, Weston, Qt's Wayland plugin, a window manager (Openbox) and the X tools they look
# through, then runs them; here a missing tool fails the step instead of skipping the test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${TANGOMASU_BUILD_DIR:-$(pwd)/build}

packages=(xvfb weston qt6-wayland openbox x11-utils xdotool python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

echo "== the program on X11 and on Wayland"
# The build folder was configured before python3 may have come: configure again so the tests
# are there.
cmake -S . -B "$build" >/dev/null
cmake --build "$build"
TANGOMASU_DISPLAY_REQUIRED=1 ctest --test-dir "$build" -L display --output-on-failure
