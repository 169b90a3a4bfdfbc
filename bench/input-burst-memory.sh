#!/usr/bin/env bash
# Resident memory of the real tray app after a burst of input: the idle figure (VmRSS once the
# audio engine has paused for idleness), then SECONDS of heavy XTest input
# (kivo_input_burst_driver: a key, a scroll notch, every 4th turn a click, every 100th a
# drag, SPACING_MS apart), then VmRSS at its end (and VmHWM), every 10 s over 30 s of idleness,
# and the goal: 30 s after the input, within 10 MB (10240 kB) of the idle figure. RssAnon is
# printed beside VmRSS: on a machine short of memory the system drops library pages from VmRSS.
# Options (environment): KIVO_BURST_SPATIAL=1 turns spatialSound on first; KIVO_BURST_WINDOW=1
# opens the settings window first (`kivo settings`) and keeps it open; KIVO_SOUND_SERVER=
# pipewire runs on PipeWire instead of PulseAudio (bench/tray-session.sh); KIVO_EXECUTABLE
# picks another build's kivo; KIVO_BURST_MALLOC_STATS=1 has gdb call malloc_stats() in kivo at
# the end and prints its arenas (how many, and what each holds from the system and in use).
# Usage: bench/input-burst-memory.sh [SECONDS] [SPACING_MS]   (defaults 60 and 1; release built)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/bench/tray-session.sh"
seconds="${1:-60}"
spacing="${2:-1}"
driver="$here/build/release/bench/kivo_input_burst_driver"
tray_setup
trap tray_cleanup EXIT
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$KIVO_PID/status"; }
# The anonymous part (heap, stacks): what the process itself allocates. VmRSS also counts the
# shared libraries' pages, which the system drops and reads again under memory pressure.
anon() { awk '/^RssAnon:/ {print $2}' "/proc/$KIVO_PID/status"; }
hwm() { awk '/^VmHWM:/ {print $2}' "/proc/$KIVO_PID/status"; }
tray_start_kivo
tray_wait_line "gesture" 20
if [ "${KIVO_BURST_SPATIAL:-0}" = 1 ]; then
    "$kivo" ctl set spatialSound true >/dev/null
fi
if [ "${KIVO_BURST_WINDOW:-0}" = 1 ]; then
    "$kivo" settings >/dev/null 2>&1 || true
    sleep 3
fi
tray_wait_line "paused to save power" 40
sleep 1
idle="$(rss)"
idleAnon="$(anon)"
echo "server ${KIVO_SOUND_SERVER:-pulseaudio}, spatial ${KIVO_BURST_SPATIAL:-0}, window ${KIVO_BURST_WINDOW:-0}, threads $(ls "/proc/$KIVO_PID/task" | wc -l)"
echo "idle figure (after the idle pause): VmRSS $idle kB (RssAnon $idleAnon kB)"
"$driver" "$seconds" "$spacing"
echo "at the end of ${seconds} s of input (${spacing} ms apart): VmRSS $(rss) kB (VmHWM $(hwm) kB, RssAnon $(anon) kB)"
for t in 10 20 30; do
    sleep 10
    echo "$t s after: VmRSS $(rss) kB (RssAnon $(anon) kB)"
done
after="$(rss)"
afterAnon="$(anon)"
echo "30 s after the input: VmRSS $((after - idle)) kB above the idle figure, RssAnon $((afterAnon - idleAnon)) kB (goal: at most 10240 kB)"
echo "threads: $(ls "/proc/$KIVO_PID/task" | wc -l); commands refused (log lines): $(grep -c 'command dropped' "$KIVO_LOG" || true)"
grep -v "command dropped" "$KIVO_LOG" | tail -3
if [ "${KIVO_BURST_MALLOC_STATS:-0}" = 1 ]; then
    gdb -p "$KIVO_PID" -batch -ex 'call (void) malloc_stats()' >/dev/null 2>&1 || true
    sleep 0.5
    echo "allocator (malloc_stats): $(grep -c '^Arena ' "$KIVO_LOG") arenas"
    grep -A2 '^Arena \|^Total' "$KIVO_LOG" | grep -v '^--' | paste - - - | sed 's/  */ /g'
fi
