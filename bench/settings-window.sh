#!/usr/bin/env bash
# The settings window's cost, on a private Xvfb, session bus and PulseAudio null sink:
#   - opening time: makeSettingsWindow + show() to the first swapped frame, first and second
#     opening, median of RUNS fresh processes (kivo_settings_window_probe, the delegate's path
#     without the menu's D-Bus hop);
#   - the real tray application's resident memory: tray only, with the settings window open
#     (opened over io.kivo.Kivo.OpenSettings, as a second `kivo` does), and after closing it
#     with Ctrl+W.
# Not part of CI: the figures depend on the machine and its load.
# Usage: bench/settings-window.sh [RUNS]   (default 9; build the release preset first)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tray-session.sh"
runs="${1:-9}"
probe="${KIVO_SETTINGS_PROBE:-$here/build/release/bench/kivo_settings_window_probe}"
tray_setup
trap tray_cleanup EXIT

firsts=()
seconds=()
for run in $(seq 1 "$runs"); do
    read -r first second _ _ _ < <("$probe" 2>>"$KIVO_PULSE_DIR/probe.log")
    firsts+=("$first")
    seconds+=("$second")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf 'first opening to first frame: median %s ms over %d runs (each: %s)\n' \
    "$(median "${firsts[@]}")" "$runs" "${firsts[*]}"
printf 'second opening to first frame: median %s ms (each: %s)\n' \
    "$(median "${seconds[@]}")" "${seconds[*]}"

rss_mb() { awk '/^VmRSS:/ {printf "%.1f MB (VmRSS %d kB)", $2 / 1024, $2}' "/proc/$KIVO_PID/status"; }
mkdir -p "$XDG_CONFIG_HOME/Kivo"
printf '[General]\ndidSetupLoginItem=true\n' >"$XDG_CONFIG_HOME/Kivo/Kivo.conf"
tray_start_kivo
tray_wait_line "Touchpad gesture detector started"
sleep 2
echo "tray only: $(rss_mb)"
dbus-send --session --type=method_call --dest=io.kivo.Kivo /io/kivo/Kivo io.kivo.Kivo.OpenSettings
window=""
for i in $(seq 1 500); do
    window="$(xdotool search --onlyvisible --name '^Kivo Settings$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.01
done
[ -n "$window" ] || { echo "settings window never appeared" >&2; cat "$KIVO_LOG" >&2; exit 1; }
sleep 2
echo "settings window open: $(rss_mb)"
xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+w
for i in $(seq 1 300); do
    [ -z "$(xdotool search --onlyvisible --name '^Kivo Settings$' 2>/dev/null || true)" ] && break
    sleep 0.01
done
[ -z "$(xdotool search --onlyvisible --name '^Kivo Settings$' 2>/dev/null || true)" ] ||
    { echo "Ctrl+W did not close the settings window" >&2; exit 1; }
sleep 3
echo "after closing it: $(rss_mb)"
