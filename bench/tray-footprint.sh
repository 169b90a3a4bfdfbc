#!/usr/bin/env bash
# The tray application's cost at rest, measured on the real kivo in a private Xvfb, session bus
# and PulseAudio null sink:
#   - launch to ready: process start to the log line that follows the detectors' start (the
#     99 launch samples are loaded before it), median of RUNS launches;
#   - resident memory 2 s after launch (tray only, no window opened): VmRSS and RssAnon from
#     /proc/PID/status, Pss from /proc/PID/smaps_rollup;
#   - CPU and wake-ups over SECONDS once the audio engine has paused for idleness: utime+stime
#     from /proc/PID/stat, and per thread the number of times it was scheduled in
#     (/proc/PID/task/TID/schedstat, third field).
# With KIVO_BENCH_QUIET_WATCHERS=1 every quiet watcher runs against something that answers: the
# quiet tests' logind on a stand-in system bus and their GameMode on the session bus
# (kivo_quiet_services), with "Quiet during calls", "Quiet while a game runs" and full-screen
# quiet switched on; password fields are on by default.
# Usage: bench/tray-footprint.sh [SECONDS] [RUNS]   (defaults 60 and 5; release preset built)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tray-session.sh"
seconds="${1:-60}"
runs="${2:-5}"
tray_setup
trap tray_cleanup EXIT
settings_for_run() { :; }
if [ "${KIVO_BENCH_QUIET_WATCHERS:-0}" = 1 ]; then
    dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$KIVO_PULSE_DIR/system-bus" \
        >"$KIVO_PULSE_DIR/system-dbus.log" 2>&1 &
    KIVO_BENCH_PIDS+=($!)
    for _ in $(seq 1 200); do
        [ -s "$KIVO_PULSE_DIR/system-bus" ] && break
        sleep 0.025
    done
    DBUS_SYSTEM_BUS_ADDRESS="$(head -1 "$KIVO_PULSE_DIR/system-bus")"
    export DBUS_SYSTEM_BUS_ADDRESS
    "$here/build/release/tests/integration/kivo/tray/kivo_quiet_services" \
        "$DBUS_SYSTEM_BUS_ADDRESS" >"$KIVO_PULSE_DIR/services.out" 2>&1 &
    KIVO_BENCH_PIDS+=($!)
    for _ in $(seq 1 400); do
        grep -q ready "$KIVO_PULSE_DIR/services.out" 2>/dev/null && break
        sleep 0.025
    done
    grep -q ready "$KIVO_PULSE_DIR/services.out" ||
        { echo "tray bench: logind and GameMode did not start" >&2; cat "$KIVO_PULSE_DIR/services.out" >&2; exit 1; }
    settings_for_run() {
        mkdir -p "$XDG_CONFIG_HOME/Kivo"
        printf '[General]\nquietInCalls=true\nquietInGames=true\nquietInFullScreen=true\n' \
            >"$XDG_CONFIG_HOME/Kivo/Kivo.conf"
    }
    echo "every quiet watcher on (logind on $DBUS_SYSTEM_BUS_ADDRESS, GameMode on the session bus)"
fi
ready_line="Touchpad gesture detector started"

launch_ms=()
for run in $(seq 1 "$runs"); do
    rm -rf "$XDG_CONFIG_HOME"
    settings_for_run
    start=$(date +%s%N)
    tray_start_kivo
    # Polls the log every millisecond; the figure is at most that much late.
    until grep -q -- "$ready_line" "$KIVO_LOG" 2>/dev/null; do
        kill -0 "$KIVO_PID" 2>/dev/null || { cat "$KIVO_LOG" >&2; exit 1; }
        sleep 0.001
    done
    end=$(date +%s%N)
    launch_ms+=("$(( (end - start) / 1000 ))")
    if [ "$run" -lt "$runs" ]; then
        kill -TERM "$KIVO_PID"
        wait "$KIVO_PID" || true
    fi
done
sorted=($(printf '%s\n' "${launch_ms[@]}" | sort -n))
median_us="${sorted[$(( ${#sorted[@]} / 2 ))]}"
printf 'launch to ready: median %d.%03d ms over %d launches (each: %s us)\n' \
    $((median_us / 1000)) $((median_us % 1000)) "$runs" "${launch_ms[*]}"

sleep 2
rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$KIVO_PID/status")"
printf 'resident memory after launch: %d.%01d MB (VmRSS %d kB)\n' \
    $((rss_kb / 1024)) $(( (rss_kb % 1024) * 10 / 1024 )) "$rss_kb"
# How much of it is the process's own (anonymous) and its proportional share of what it maps.
awk '/^RssAnon:/ {anon = $2} END {printf "  of which anonymous: RssAnon %d kB\n", anon}' \
    "/proc/$KIVO_PID/status"
awk '/^Pss:/ {pss = $2} /^Pss_Anon:/ {pa = $2} /^Pss_File:/ {pf = $2}
     END {printf "  proportional share: Pss %d kB (anonymous %d, files %d)\n", pss, pa, pf}' \
    "/proc/$KIVO_PID/smaps_rollup"

tray_wait_line "paused to save power" 30
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$KIVO_PID/stat"; }
snapshot() {
    local task
    for task in /proc/"$KIVO_PID"/task/*; do
        printf '%s %s %s\n' "$(basename "$task")" "$(tr -d '\n' <"$task/comm")" \
            "$(awk '{print $3}' "$task/schedstat")"
    done
}
before_ticks="$(ticks)"
snapshot >"$KIVO_PULSE_DIR/before"
sleep "$seconds"
after_ticks="$(ticks)"
snapshot >"$KIVO_PULSE_DIR/after"
hz="$(getconf CLK_TCK)"
awk -v t0="$before_ticks" -v t1="$after_ticks" -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "idle CPU over %d s after the idle pause: %.3f %% of one core (%d ticks at %d Hz)\n",
           s, (t1 - t0) / hz / s * 100, t1 - t0, hz }'
echo "wake-ups per thread over those $seconds s (times scheduled in):"
join <(sort "$KIVO_PULSE_DIR/before") <(sort "$KIVO_PULSE_DIR/after") |
    awk -v s="$seconds" '{ d = $5 - $3; total += d; printf "  %-16s %6d  (%.2f/s)\n", $2, d, d / s }
         END { printf "  %-16s %6d  (%.2f/s)\n", "total", total, total / s }'
