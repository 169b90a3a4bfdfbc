#!/usr/bin/env bash
# Guards the libpulse output's start against its own mainloop thread: 100 outputs, each started,
# routed and closed against a real PulseAudio with a null sink, while late_wakeup.so makes every
# thread that wakes a mainloop lose the CPU at once (a loaded two-core machine's preemption, on
# every start). A call into the mainloop from outside its thread without the lock, racing the
# thread it just started, aborts inside libpulse here.
# Usage: lifetimes-test.sh PROBE LATE_WAKEUP_SO
set -euo pipefail
probe="$1"
shim="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=pulse-server.sh
source "$here/pulse-server.sh"
pulse_setup
trap pulse_cleanup EXIT
pulse_start
# The preload comes ahead of a sanitizer runtime the probe may link; that is intended here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
out="$(LD_PRELOAD="$shim" "$probe" lifetimes --output pulse --count 100 2>"$KIVO_PULSE_DIR/probe.err")" || {
    echo "FAULT: the probe failed ($?)" >&2
    sed 's/^/probe: /' "$KIVO_PULSE_DIR/probe.err" >&2
    exit 1
}
[ "$out" = "survived 100" ] || { echo "FAULT: the probe said '$out'" >&2; exit 1; }
echo "PASS"
