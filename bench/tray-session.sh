#!/usr/bin/env bash
# Sourced by the tray benchmarks: a private PulseAudio with a null sink (pulse-server.sh), or
# with KIVO_SOUND_SERVER=pipewire PipeWire with WirePlumber and pipewire-pulse
# (scripts/pipewire-session.sh), a private Xvfb and a private session bus with a tray host on
# it (kivo_tray_host), and the real kivo started in them with a fresh settings directory. Everything is stopped by its PID in
# tray_cleanup.
#
#   tray_setup       the sound server, the display and the bus; exports what kivo needs
#   tray_start_kivo  starts build/release/bin/kivo (PID in KIVO_PID, stderr in $KIVO_LOG)
#   tray_wait_line   waits (up to $2 s, default 10) until kivo has logged a line containing $1
#   tray_cleanup     stops kivo, the bus, the display and the sound server
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kivo="${KIVO_EXECUTABLE:-$here/build/release/bin/kivo}"
tray_host="${KIVO_TRAY_HOST:-$here/build/release/tests/integration/kivo/tray/kivo_tray_host}"
# shellcheck source=../tests/integration/audio/pulse-server.sh
source "$here/tests/integration/audio/pulse-server.sh"
# shellcheck source=../scripts/pipewire-session.sh
source "$here/scripts/pipewire-session.sh"

tray_setup() {
    if [ "${KIVO_SOUND_SERVER:-pulseaudio}" = pipewire ]; then
        pw_session_setup
        pw_session_start
        KIVO_PULSE_DIR="$KIVO_PW_SESSION_DIR" # the session's files go beside the server's
    else
        pulse_setup
        pulse_start
    fi
    KIVO_BENCH_PIDS=()
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$KIVO_PULSE_DIR/display" \
        >"$KIVO_PULSE_DIR/xvfb.log" 2>&1 &
    KIVO_BENCH_PIDS+=($!)
    local i
    for i in $(seq 1 200); do
        [ -s "$KIVO_PULSE_DIR/display" ] && break
        sleep 0.025
    done
    export DISPLAY=":$(head -1 "$KIVO_PULSE_DIR/display")"
    dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$KIVO_PULSE_DIR/bus" \
        >"$KIVO_PULSE_DIR/dbus.log" 2>&1 &
    KIVO_BENCH_PIDS+=($!)
    for i in $(seq 1 200); do
        [ -s "$KIVO_PULSE_DIR/bus" ] && break
        sleep 0.025
    done
    export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$KIVO_PULSE_DIR/bus")"
    # A tray host, so kivo runs as it does on a desktop: the icon only, no window.
    "$tray_host" >"$KIVO_PULSE_DIR/host.out" 2>"$KIVO_PULSE_DIR/host.err" &
    KIVO_BENCH_PIDS+=($!)
    for i in $(seq 1 400); do
        grep -q ready "$KIVO_PULSE_DIR/host.out" 2>/dev/null && break
        sleep 0.025
    done
    grep -q ready "$KIVO_PULSE_DIR/host.out" || {
        echo "tray bench: the tray host did not start" >&2
        cat "$KIVO_PULSE_DIR/host.err" >&2
        return 1
    }
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    KIVO_LOG="$KIVO_PULSE_DIR/kivo.log"
    KIVO_PID=""
}

tray_start_kivo() {
    "$kivo" "$@" >"$KIVO_PULSE_DIR/kivo.out" 2>"$KIVO_LOG" &
    KIVO_PID=$!
}

tray_wait_line() {
    local i
    for i in $(seq 1 $(( ${2:-10} * 100 ))); do
        grep -q -- "$1" "$KIVO_LOG" 2>/dev/null && return 0
        sleep 0.01
    done
    echo "tray bench: kivo never logged '$1'" >&2
    cat "$KIVO_LOG" >&2
    return 1
}

tray_cleanup() {
    if [ -n "${KIVO_PID:-}" ]; then
        kill "$KIVO_PID" 2>/dev/null || true
        wait "$KIVO_PID" 2>/dev/null || true
    fi
    local pid
    for pid in "${KIVO_BENCH_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    if [ "${KIVO_SOUND_SERVER:-pulseaudio}" = pipewire ]; then
        pw_session_cleanup
    else
        pulse_cleanup
    fi
}
