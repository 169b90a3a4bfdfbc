#!/usr/bin/env bash
# Sourced by bench/audio-latency.sh: a private PipeWire (with WirePlumber and the pulse server)
# on its own session bus under a mktemp -d directory, with one null sink as the default.
#   pipewire_setup / pipewire_start / pipewire_cleanup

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
    unset PIPEWIRE_REMOTE
    KIVO_PW_PIDS=()
}

pipewire_start() {
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$KIVO_PW_DIR/dbus.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    local i
    for i in $(seq 1 200); do [ -S "$KIVO_PW_DIR/runtime/bus" ] && break; sleep 0.01; done
    pipewire >"$KIVO_PW_DIR/pipewire.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    for i in $(seq 1 200); do [ -S "$KIVO_PW_DIR/runtime/pipewire-0" ] && break; sleep 0.01; done
    wireplumber >"$KIVO_PW_DIR/wireplumber.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    pipewire-pulse >"$KIVO_PW_DIR/pipewire-pulse.log" 2>&1 &
    KIVO_PW_PIDS+=($!)
    for i in $(seq 1 400); do pactl info >/dev/null 2>&1 && break; sleep 0.01; done
    pactl load-module module-null-sink sink_name=kivo_null rate=48000 channels=2 >/dev/null
    for i in $(seq 1 400); do
        pactl set-default-sink kivo_null 2>/dev/null && pactl info | grep -q "Default Sink: kivo_null" && return 0
        sleep 0.01
    done
    echo "pipewire-server: no null sink" >&2
    return 1
}

pipewire_cleanup() {
    local pid
    for pid in "${KIVO_PW_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${KIVO_PW_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$KIVO_PW_DIR"
}
