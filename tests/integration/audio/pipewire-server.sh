#!/usr/bin/env bash
# Sourced by the audio integration scripts and bench/audio-latency.sh: a private PipeWire with
# WirePlumber and its pulse server, as desktops run it (scripts/pipewire-session.sh): its own
# session bus under a fresh mktemp -d directory, and null sinks that are PipeWire's own
# support.null-audio-sink nodes, "kivo_null" the default. Every process is stopped by its PID.
#   pipewire_setup     creates KIVO_PW_DIR, exports XDG_RUNTIME_DIR / PULSE_SERVER / HOME / bus
#   pipewire_start     starts the bus (once) and the three daemons; waits for the default sink
#   pipewire_stop      stops the three daemons (the bus stays)
#   pipewire_cleanup   stops everything and removes the directory
# shellcheck source=../../../scripts/pipewire-session.sh
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/pipewire-session.sh"

pipewire_setup() {
    pw_session_setup
    KIVO_PW_DIR="$KIVO_PW_SESSION_DIR"
}

pipewire_start() {
    pw_session_start
}

pipewire_stop() {
    pw_session_stop
}

pipewire_cleanup() {
    pw_session_cleanup
}
