#!/usr/bin/env bash
# End to end: XTest key press on a private Xvfb to the key sound's onset in the monitor of a
# private PulseAudio null sink, median and 99th percentile. Not part of CI: it sleeps between
# presses and its figures depend on the machine's load.
# Usage: bench/input-sound-latency.sh [PRESSES]   (default 200; build the release preset first)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
probe="${KIVO_INPUT_PROBE:-$here/build/release/tests/integration/x11/kivo_input_sound_probe}"
# shellcheck source=../tests/integration/audio/pulse-server.sh
source "$here/tests/integration/audio/pulse-server.sh"
pulse_setup
trap pulse_cleanup EXIT
pulse_start
"$probe" "${1:-200}"
