#!/usr/bin/env bash
# End to end through the real tray application: kivo runs on a private Xvfb, session bus and
# PulseAudio null sink; XTest presses Space and the probe times each key sound's onset in the
# sink's monitor. Prints n, median and p99. Not part of CI (it sleeps between presses, and its
# figures depend on the machine's load).
# Usage: bench/tray-latency.sh [PRESSES]   (default 200; build the release preset first)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tray-session.sh"
probe="${KIVO_INPUT_PROBE:-$here/build/release/tests/integration/x11/kivo_input_sound_probe}"
tray_setup
trap tray_cleanup EXIT
tray_start_kivo
tray_wait_line "MultitouchSupport gesture engine started"
"$probe" "${1:-200}" --display "$DISPLAY"
