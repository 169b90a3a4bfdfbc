#!/usr/bin/env bash
# Sourced by the audio integration scripts and bench/audio-latency.sh: a private PipeWire (with
# WirePlumber and its pulse server) on its own session bus under a fresh mktemp -d directory,
# with one null sink as the default. Every process is stopped by its PID.
#   pipewire_setup     creates KIVO_PW_DIR, exports XDG_RUNTIME_DIR / PULSE_SERVER / HOME / bus
#   pipewire_start     starts the bus (once) and the three daemons, loads the null sink
#   pipewire_stop      stops the three daemons (the bus stays)
#   pipewire_cleanup   stops everything and removes the directory

pipewire_setup() {
    KIVO_PW_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kivo-pipewire.XXXXXX")"
    mkdir -p "$KIVO_PW_DIR/runtime" "$KIVO_PW_DIR/home"
    chmod 700 "$KIVO_PW_DIR/runtime"
    export XDG_RUNTIME_DIR="$KIVO_PW_DIR/runtime"
    export HOME="$KIVO_PW_DIR/home"
    export XDG_CONFIG_HOME="$KIVO_PW_DIR/home/.config"
    export XDG_STATE_HOME="$KIVO_PW_DIR/home/.state"
    export PULSE_SERVER="unix:$KIVO_PW_DIR/runtime/pulse/native"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$KIVO_PW_DIR/runtime/bus"
    unset PIPEWIRE_REMOTE PULSE_COOKIE
    KIVO_PW_BUS_PID=""
    KIVO_PW_PIDS=()
}

pipewire_start() {
    local i
    if [ -z "$KIVO_PW_BUS_PID" ]; then
        dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
            >>"$KIVO_PW_DIR/dbus.log" 2>&1 &
        KIVO_PW_BUS_PID=$!
        for i in $(seq 1 200); do [ -S "$KIVO_PW_DIR/runtime/bus" ] && break; sleep 0.01; done
    fi
    pipewire >>"$KIVO_PW_DIR/pipewire.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    for i in $(seq 1 200); do [ -S "$KIVO_PW_DIR/runtime/pipewire-0" ] && break; sleep 0.01; done
    wireplumber >>"$KIVO_PW_DIR/wireplumber.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    pipewire-pulse >>"$KIVO_PW_DIR/pipewire-pulse.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    for i in $(seq 1 400); do pactl info >/dev/null 2>&1 && break; sleep 0.01; done
    pactl load-module module-null-sink sink_name=kivo_null rate=48000 channels=2 >/dev/null
    for i in $(seq 1 400); do
        if pactl set-default-sink kivo_null 2>/dev/null &&
            pactl info | grep -q "Default Sink: kivo_null"; then
            return 0
        fi
        sleep 0.01
    done
    echo "pipewire-server: no null sink" >&2
    cat "$KIVO_PW_DIR"/*.log >&2
    return 1
}

pipewire_stop() {
    local pid
    for pid in "${KIVO_PW_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${KIVO_PW_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    KIVO_PW_PIDS=()
    rm -f "$KIVO_PW_DIR/runtime/pipewire-0" "$KIVO_PW_DIR/runtime/pipewire-0.lock"
}

pipewire_cleanup() {
    pipewire_stop
    if [ -n "$KIVO_PW_BUS_PID" ]; then
        kill "$KIVO_PW_BUS_PID" 2>/dev/null || true
        wait "$KIVO_PW_BUS_PID" 2>/dev/null || true
        KIVO_PW_BUS_PID=""
    fi
    if [ -n "${KIVO_PW_DIR:-}" ] && [ -d "$KIVO_PW_DIR" ]; then
        rm -rf "$KIVO_PW_DIR"
    fi
}
