#!/usr/bin/env bash
# Sourced by the audio integration scripts: starts and stops a private PulseAudio with one null
# sink, as an ordinary process (no daemon, no autospawn), under a fresh mktemp -d directory.
# Works as an ordinary user and as root (CI): HOME, XDG_* and PULSE_* all point into the
# private directory, so nothing is shared with another user's or another test's server.
#
#   pulse_setup            creates KIVO_PULSE_DIR, exports XDG_RUNTIME_DIR / PULSE_SERVER / HOME
#   pulse_start            starts the server (PID in KIVO_PULSE_PID), waits until it answers
#   pulse_wait_settled     waits until the null sink runs at low latency (a stream must play)
#   pulse_stop             kills the server by its PID and waits for it to end
#   pulse_cleanup          pulse_stop + removes the directory

pulse_setup() {
    KIVO_PULSE_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kivo-pulse.XXXXXX")"
    mkdir -p "$KIVO_PULSE_DIR/runtime" "$KIVO_PULSE_DIR/home" "$KIVO_PULSE_DIR/state"
    chmod 700 "$KIVO_PULSE_DIR/runtime"
    export XDG_RUNTIME_DIR="$KIVO_PULSE_DIR/runtime"
    export HOME="$KIVO_PULSE_DIR/home"
    export XDG_CONFIG_HOME="$KIVO_PULSE_DIR/home/.config"
    export PULSE_RUNTIME_PATH="$KIVO_PULSE_DIR/runtime/pulse"
    export PULSE_STATE_PATH="$KIVO_PULSE_DIR/state"
    export PULSE_SERVER="unix:$KIVO_PULSE_DIR/runtime/native"
    unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
    cat >"$KIVO_PULSE_DIR/server.pa" <<PA
load-module module-native-protocol-unix socket=$KIVO_PULSE_DIR/runtime/native auth-anonymous=1
load-module module-null-sink sink_name=kivo_null rate=48000 channels=2
set-default-sink kivo_null
PA
    KIVO_PULSE_PID=""
}

pulse_start() {
    # --system=false keeps it a per-user server even as root; root only earns a warning.
    pulseaudio -n -F "$KIVO_PULSE_DIR/server.pa" --daemonize=no --exit-idle-time=-1 \
        --system=false --use-pid-file=no --disallow-module-loading=false \
        --log-target=file:"$KIVO_PULSE_DIR/server.log" --log-level=notice \
        </dev/null >>"$KIVO_PULSE_DIR/server.out" 2>&1 &
    KIVO_PULSE_PID=$!
    local i
    for i in $(seq 1 200); do
        if pactl info >/dev/null 2>&1; then
            return 0
        fi
        if ! kill -0 "$KIVO_PULSE_PID" 2>/dev/null; then
            break
        fi
        sleep 0.025
    done
    echo "pulse-server: server did not come up" >&2
    cat "$KIVO_PULSE_DIR/server.out" "$KIVO_PULSE_DIR/server.log" >&2 2>/dev/null
    return 1
}

pulse_wait_settled() {
    # An idle null sink renders 2 s blocks; once a stream plays it drops to the stream's
    # latency when the current block is used up. Wait for that rather than for a fixed time.
    local i latency
    for i in $(seq 1 400); do
        latency="$(pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -1)"
        if [ -n "$latency" ] && [ "$latency" -lt 10000 ]; then
            return 0
        fi
        sleep 0.02
    done
    echo "pulse-server: the null sink did not settle (latency ${latency:-?} usec)" >&2
    return 1
}

pulse_stop() {
    if [ -n "${KIVO_PULSE_PID:-}" ]; then
        kill "$KIVO_PULSE_PID" 2>/dev/null || true
        wait "$KIVO_PULSE_PID" 2>/dev/null || true
        KIVO_PULSE_PID=""
    fi
}

pulse_cleanup() {
    pulse_stop
    if [ -n "${KIVO_PULSE_DIR:-}" ] && [ -d "$KIVO_PULSE_DIR" ]; then
        rm -rf "$KIVO_PULSE_DIR"
    fi
}
