#!/usr/bin/env bash
# End to end through the real tray application: kivo runs on a private Xvfb, session bus and
# sound server, XTest presses Space and the probe times each key sound's onset in the sink's
# monitor: the median (p50), p90, p99 and the largest. Then kivo's own cost, read from
# /proc/PID/task/*/schedstat (run time, and times scheduled in = wake-ups): while the stream
# runs (0.5 to 10.5 s after the last press, before the idle pause) and over the first minute
# after typing (the pause included).
#   PulseAudio (default): a null sink (tests/integration/audio/pulse-server.sh); kivo on libpulse,
#     the probe records the monitor through a pulse record stream.
#   KIVO_SOUND_SERVER=pipewire: PipeWire with WirePlumber and pipewire-pulse
#     (scripts/pipewire-session.sh); kivo on its native PipeWire output, the probe records the
#     sink natively (onset = start of the graph cycle that carries it, plus its place in it).
# Not part of CI's tests (it sleeps, and its figures depend on the machine's load); run it on
# cores of its own (taskset -c 12-14 here) and give the load average with its figures.
# Usage: bench/tray-latency.sh [PRESSES]   (default 200; build the release preset first)
#   KIVO_BENCH_MINUTE=0 leaves out the minute after typing (and the 10 s while running).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tray-session.sh"
probe="${KIVO_INPUT_PROBE:-$here/build/release/tests/integration/x11/kivo_input_sound_probe}"
monitor=()
[ "${KIVO_SOUND_SERVER:-pulseaudio}" = pipewire ] && monitor=(--pipewire-monitor)
tray_setup
trap tray_cleanup EXIT
tray_start_kivo
tray_wait_line "Touchpad gesture detector started"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$probe" "${1:-200}" --display "$DISPLAY" "${monitor[@]}"

# kivo's threads: seconds of run time and times scheduled in, summed, at monotonic time now.
cost() {
    local now
    now="$(awk '{print $1}' /proc/uptime)"
    cat /proc/"$KIVO_PID"/task/*/schedstat 2>/dev/null |
        awk -v t="$now" '{ns += $1; runs += $3} END {printf "%s %d %d\n", t, ns, runs}'
}
rate() { # rate "T NS RUNS" "T NS RUNS" LABEL
    printf '%s\n%s\n' "$1" "$2" | awk -v label="$3" '
        NR == 1 {t = $1; ns = $2; runs = $3}
        NR == 2 {dt = $1 - t; printf "%s: %.1f wake-ups/s, CPU %.3f %% of one core (%.1f s)\n",
                 label, ($3 - runs) / dt, ($2 - ns) / 1e9 / dt * 100, dt}'
}
if [ "${KIVO_BENCH_MINUTE:-1}" != 0 ]; then
    typed="$(cost)"
    sleep 0.5
    running="$(cost)"
    sleep 10
    rate "$running" "$(cost)" "while the stream runs (0.5-10.5 s after the last press)"
    sleep 49.5
    rate "$typed" "$(cost)" "first minute after typing (0-60 s, the idle pause included)"
    grep -o 'idle [0-9]*s — paused to save power' "$KIVO_LOG" | tail -1 | sed 's/^/kivo: /'
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
