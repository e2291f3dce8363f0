# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by tools/bootstrap.sh and the CI scripts: what each of them needs of the machine,
# written once.
#   top                    the checkout's top folder
#   install_missing PKG... installs from apt those of the packages not installed yet
#   apt_update             refreshes apt's package lists, at most once in this process
#   own_runtime_dir        gives the process an XDG_RUNTIME_DIR it may write in, where it has none

# shellcheck disable=SC2034 # for the scripts that source this file
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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
