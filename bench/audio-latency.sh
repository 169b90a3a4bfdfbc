#!/usr/bin/env bash
# Schedule-to-sound latency and idle CPU of the audio outputs through a private null-sink
# server. Not part of CI: it takes minutes and its figures depend on the machine's load.
# Usage: bench/audio-latency.sh pulseaudio|pipewire [PROBE_MODE_ARGS...]
#   e.g. bench/audio-latency.sh pulseaudio latency --output pulse --period 128
#        bench/audio-latency.sh pipewire idle-cpu --output sdl --seconds 20
# KIVO_PW_FORCE_QUANTUM=128 pins PipeWire's graph quantum, so that the recorder's own (larger)
# quantum does not set the pace while the measured stream is paused.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
probe="${KIVO_AUDIO_PROBE:-$here/build/release/tests/integration/audio/kivo_audio_probe}"
server="$1"
shift
case "$server" in
pulseaudio)
    # shellcheck source=../tests/integration/audio/pulse-server.sh
    source "$here/tests/integration/audio/pulse-server.sh"
    pulse_setup
    trap pulse_cleanup EXIT
    pulse_start
    "$probe" "$@"
    ;;
pipewire)
    # shellcheck source=../tests/integration/audio/pipewire-server.sh
    source "$here/tests/integration/audio/pipewire-server.sh"
    pipewire_setup
    trap pipewire_cleanup EXIT
    pipewire_start
    if [ -n "${KIVO_PW_FORCE_QUANTUM:-}" ]; then
        pw-metadata -n settings 0 clock.force-quantum "$KIVO_PW_FORCE_QUANTUM" >/dev/null
    fi
    "$probe" "$@"
    ;;
*)
    echo "usage: $0 pulseaudio|pipewire PROBE_ARGS..." >&2
    exit 2
    ;;
esac
