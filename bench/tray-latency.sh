#!/usr/bin/env bash
# End to end through the real tray application: kivo runs on a private Xvfb, session bus and
# sound server, XTest presses Space and the probe times each key sound's onset on the default
# sink: the median (p50), p90, p99 and the largest, one line per convention. Then kivo's own
# cost, read from /proc/PID/task/*/schedstat (run time, and times scheduled in = wake-ups):
# while the stream runs (0.5 to 10.5 s after the last press, before the idle pause) and over the
# first minute after typing (the pause included).
#   PulseAudio (default): a null sink (tests/integration/audio/pulse-server.sh); kivo on libpulse,
#     the probe records the monitor through a pulse record stream: "delivered by the pulse
#     monitor" (when the probe's read returns, backed off by the frames after the sample; the
#     wait in the record stream's 64-frame fragments and the probe's wake-up included).
#     PulseAudio's timing gives no second figure here: the record latency on a null sink's
#     monitor mostly comes out at or below 0, which the simple API reports as 0.
#   KIVO_SOUND_SERVER=pipewire: PipeWire with WirePlumber and pipewire-pulse
#     (scripts/pipewire-session.sh); kivo on its native PipeWire output, the probe captures the
#     sink natively and prints two conventions, each stamped on the graph's own clock (the
#     driver's cycle start, CLOCK_MONOTONIC, from pw_stream_get_time_n) plus the sample's place
#     in its buffer:
#       "delivered to the PipeWire monitor capture" - the cycle whose capture buffer carries it;
#       "entering the PipeWire graph" - the cycle whose player buffer carried it into the sink:
#         the capture cycle less the path's lag, which the probe measures first with clicks of
#         its own played at a known cycle and place ("probe's own clicks: ... N cycle(s) after").
#       The two differ by that lag: one quantum (128 frames = 2.67 ms at 48 kHz while kivo runs).
#   What a real device adds (nothing here is a device; a null sink consumes at once):
#     heard = graph-entry onset + (frames the device holds ahead of the sample) / rate
#             + the converter's delay.
#     PipeWire: an ALSA sink keeps about one quantum queued in the device plus its headroom
#     (api.alsa.headroom), so + quantum/rate (2.67 ms at 128 frames / 48 kHz) + headroom/rate;
#     a Bluetooth or network sink adds its codec's or transport's buffer.
#     PulseAudio: + the sink's own latency, which the server reports per sink
#     (`pactl list sinks`: "Latency: X usec, configured Y usec"; with timer scheduling it follows
#     the smallest latency a stream asks for).
#     The bench prints the default sink's reported latency after the presses; for a null sink it
#     is 0 on PipeWire and the null sink's idle block on PulseAudio, neither a device's.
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
sink="$(pactl get-default-sink 2>/dev/null || true)"
pactl list sinks 2>/dev/null | awk -v sink="$sink" '
    $1 == "Name:" {here = ($2 == sink)}
    here && $1 == "Latency:" {sub(/^[ \t]+/, ""); print "the default sink (" sink ") reports " $0}'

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
