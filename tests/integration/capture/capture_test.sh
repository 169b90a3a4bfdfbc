#!/usr/bin/env bash
# Guards how calls are told apart, against the real sound servers: an application recording
# from a microphone (a stand-in input device: PulseAudio's null source, a PipeWire
# Audio/Source/Virtual node) counts, from parecord's start to its end; recording a sink's monitor
# (what the computer plays, as the suites' own recorders do) never counts, nor, on PulseAudio,
# does the watcher's own process recording the microphone; the server going away
# ends the count, and once it is back the watcher follows it again by itself.
# Usage: capture_test.sh PROBE pulse|pipewire
set -euo pipefail
probe="$1"
server="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../audio/pulse-server.sh
source "$here/../audio/pulse-server.sh"
# shellcheck source=../audio/pipewire-server.sh
source "$here/../audio/pipewire-server.sh"

if [ "$server" = pipewire ]; then
    pipewire_setup
    work="$KIVO_PW_DIR"
    # The microphone: a node of PipeWire's own that lingers, remade at every start.
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/kivo-mic.conf" <<'CONF'
context.objects = [
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = kivo_mic
               node.description = "Kivo microphone" media.class = Audio/Source/Virtual
               object.linger = true audio.rate = 48000 audio.channels = 1
               audio.position = [ MONO ] } }
]
CONF
    server_start() { pipewire_start; }
    server_stop() { pipewire_stop; }
    server_cleanup() { pipewire_cleanup; }
else
    pulse_setup
    work="$KIVO_PULSE_DIR"
    echo "load-module module-null-source source_name=kivo_mic" >>"$KIVO_PULSE_DIR/server.pa"
    server_start() { pulse_start; }
    server_stop() { pulse_stop; }
    server_cleanup() { pulse_cleanup; }
fi
probe_pid=""
rec_pid=""
cleanup() {
    local pid
    for pid in $rec_pid $probe_pid; do kill "$pid" 2>/dev/null || true; done
    for pid in $rec_pid $probe_pid; do wait "$pid" 2>/dev/null || true; done
    if [ -f "$work/probe.err" ]; then sed 's/^/probe: /' "$work/probe.err"; fi
    server_cleanup
}
trap cleanup EXIT

expect_line() { # expect_line TEXT [SECONDS]: the probe's next line is TEXT, within 10 s
    local line
    if ! read -r -t "${2:-10}" line <&"${PROBE[0]}"; then
        echo "FAULT: probe said nothing within ${2:-10} s (waiting for '$1')" >&2
        exit 1
    fi
    echo "probe> $line"
    [ "$line" = "$1" ] || { echo "FAULT: expected '$1'" >&2; exit 1; }
}
expect_nothing() { # expect_nothing SECONDS: the probe says nothing for that long
    local line
    if read -r -t "$1" line <&"${PROBE[0]}"; then
        echo "probe> $line"
        echo "FAULT: expected nothing" >&2
        exit 1
    fi
}
record() { # record DEVICE: an application recording it, until stop_recording
    parec --device="$1" --format=s16le --channels=1 --rate=48000 --raw >/dev/null &
    rec_pid=$!
}
stop_recording() {
    kill "$rec_pid"
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=""
}

server_start
# On PulseAudio the probe itself records the microphone from the start (until the server goes
# away): a stream of the watcher's own process. PipeWire's registry does not say which process a
# stream is of, and Kivo makes no capture stream, so there the rule is not followed.
own=()
[ "$server" = pulse ] && own=(kivo_mic)
# exec: the coprocess is the probe itself, so the cleanup's kill reaches it (a subshell
# around it would die alone and leave the probe running).
coproc PROBE { exec "$probe" "$server" "${own[@]}" 2>"$work/probe.err"; }
probe_pid=$PROBE_PID
expect_line "following $([ "$server" = pipewire ] && echo PipeWire || echo PulseAudio)"
if [ "$server" = pulse ]; then
    echo "== the watcher's own process records the microphone: no call"
    expect_line "own recording"
fi
expect_nothing 2

echo "== a call: recording the microphone, then not"
record kivo_mic
expect_line "recording"
stop_recording
expect_line "not recording"

echo "== what the computer plays: the sink's monitor never counts"
record kivo_null.monitor
expect_nothing 2
stop_recording
expect_nothing 1

echo "== the server goes away during a call, and comes back"
record kivo_mic
expect_line "recording"
server_stop
rec_pid=""
expect_line "not recording"
server_start
record kivo_mic
expect_line "recording" 15
stop_recording
expect_line "not recording"
grep -q "Quiet during calls: .* does not answer\|Quiet during calls: no pulse server answers" \
    "$work/probe.err" || { echo "FAULT: no line for the outage" >&2; exit 1; }
echo "capture.$server: passed"
