#!/usr/bin/env bash
# CI: the accessibility tests (ctest label "a11y"): a whole game played through the desktop's
# accessibility bus. Installs what they need, then runs them against the native build; they
# fail loudly here instead of skipping.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus dbus-x11 xvfb xauth xdotool x11-utils openbox
          orca)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

echo "== the game through the accessibility bus"
build=${TANGOMASU_BUILD_DIR:-$(pwd)/build}
# A skip (77) here would mean a missing tool: count it as a failure.
ctest --test-dir "$build" --output-on-failure -L a11y --no-tests=error 2>&1 | tee "$build/a11y.log"
if grep -q "Not Run\|\*\*\*Skipped" "$build/a11y.log"; then
    echo "an accessibility test was skipped" >&2
    exit 1
fi
