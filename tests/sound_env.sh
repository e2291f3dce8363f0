# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start a sound server of their own (the null-sink test, the
# benchmarks). A caller's environment may point sound clients and servers elsewhere: a
# PULSE_RUNTIME_PATH moves the server's socket away from the address its clients are given, a
# PULSE_SINK or PIPEWIRE_REMOTE sends the sound to another place, an ALSOFT_DRIVERS plays it
# nowhere. So every such variable goes, and HOME and the XDG folders become fresh ones, where no
# client.conf or daemon.conf of the user's can be found.
#
#   clean_sound_environment WORK   (WORK: an empty folder of the caller's, kept until it ends)
clean_sound_environment() {
    local work=$1 name
    while IFS= read -r name; do
        case $name in
        PULSE_* | PIPEWIRE_* | ALSOFT_* | ALSA_* | JACK_* | AUDIODEV | SDL_AUDIODRIVER | \
            XDG_CONFIG_HOME | XDG_CONFIG_DIRS | XDG_DATA_HOME | XDG_STATE_HOME | XDG_CACHE_HOME | \
            DBUS_SESSION_BUS_ADDRESS)
            unset "$name"
            ;;
        esac
    done < <(compgen -e)
    export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # The one server the clients are to meet: the one started in this runtime folder.
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
}
