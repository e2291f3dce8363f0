# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by tools/bootstrap.sh and the CI scripts: what each of them needs of the machine,
# written once.
#   top                    the checkout's top folder
#   install_missing PKG... installs from apt those of the packages not installed yet
#   apt_update             refreshes apt's package lists, at most once in this process
#   own_runtime_dir        gives the process an XDG_RUNTIME_DIR it may write in, where it has none
#   build_packages, test_packages_*
#                          what the build needs, and what each group of tests needs beyond it

# shellcheck disable=SC2034 # for the scripts that source this file
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# shellcheck disable=SC2034 # for the scripts that source this file
build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libopenal-dev libpulse-dev
                libsndfile1-dev libxcb1-dev fonts-ipafont-gothic qt6-translations-l10n
                googletest) # the sources the core's tests are built on
# The tests beyond the offscreen ones, by what they start (debian/control's <!nocheck>
# Build-Depends name the same). The sound tests: a private PulseAudio with a null sink.
test_packages_sound=(pulseaudio pulseaudio-utils)
# The installed tree's menu entry and metainfo file go through the desktop's validators.
test_packages_install=(desktop-file-utils appstream)
# The safe save's tests kill a save at chosen system calls.
test_packages_files=(strace)
# The real program on X11 and on Wayland, the windows under a window manager (label "display").
# Window managers with frames of their own; IBus with Anthy for typing Japanese; Qt's GTK
# theme module and the accessibility bus for the GNOME desktop case.
test_packages_display=(xvfb xauth weston qt6-wayland openbox x11-utils xdotool python3
                       kwin-x11 kwin-style-breeze metacity xfwm4
                       dbus-daemon dbus-bin ibus ibus-anthy python3-gi gir1.2-ibus-1.0
                       qt6-gtk-platformtheme at-spi2-core python3-pyatspi)
# A game through the accessibility bus, with and without Orca (label "a11y"); Orca speaks
# through a speech-dispatcher of the test's own into a PulseAudio null sink.
test_packages_a11y=(at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus dbus-x11 xvfb xauth
                    xdotool x11-utils openbox orca pulseaudio pulseaudio-utils)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_updated=

apt_update() {
    [ -z "$apt_updated" ] || return 0
    "${as_root[@]}" apt-get update -q
    apt_updated=1
}

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    apt_update
    # Through env, so that the setting reaches apt-get also past sudo, which clears the rest.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
}

# The sound servers, D-Bus and the accessibility bus the tests start put their sockets there.
own_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
        XDG_RUNTIME_DIR=$(mktemp -d)
        chmod 700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}
