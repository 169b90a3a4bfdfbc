#!/usr/bin/env bash
# Guards the real output end to end: clicks played through it must reach a PulseAudio null
# sink in order, at their levels, none missing or extra; and after the server dies under the open
# output and comes back, clicks must resume by themselves within 2 s.
# Usage: output_test.sh PROBE pulse|pipewire|sdl [pulseaudio|pipewire]
set -euo pipefail
probe="$1"
kind="$2"
server="${3:-pulseaudio}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=pulse-server.sh
source "$here/pulse-server.sh"
# shellcheck source=pipewire-server.sh
source "$here/pipewire-server.sh"

if [ "$server" = pipewire ]; then
    pipewire_setup
    work="$KIVO_PW_DIR"
    server_start() { pipewire_start; }
    server_stop() { pipewire_stop; }
    server_cleanup() { pipewire_cleanup; }
else
    pulse_setup
    work="$KIVO_PULSE_DIR"
    server_start() { pulse_start; }
    server_stop() { pulse_stop; }
    server_cleanup() { pulse_cleanup; }
fi
probe_pid=""
rec_pid=""
head_pid=""
cleanup() {
    local pid
    for pid in $rec_pid $head_pid $probe_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $rec_pid $head_pid $probe_pid; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -f "$work/probe.err" ]; then sed 's/^/probe: /' "$work/probe.err"; fi
    server_cleanup
}
trap cleanup EXIT

expect_after_losses() { # expect_after_losses PATTERN SECONDS: PATTERN within SECONDS, with only
    # further "deviceLost" reports before it (a server going away can be reported more than once,
    # e.g. by the stream and by the connection, in either order under load)
    local line deadline=$((SECONDS + $2))
    while read -r -t "$((deadline - SECONDS > 0 ? deadline - SECONDS : 1))" line <&"${PROBE[0]}"; do
        echo "probe> $line"
        [[ "$line" == $1 ]] && return 0
        [[ "$line" == deviceLost* ]] || { echo "FAULT: expected '$1'" >&2; exit 1; }
        [ "$SECONDS" -lt "$deadline" ] || break
    done
    echo "FAULT: no '$1' within $2 s" >&2
    exit 1
}

expect_line() { # expect_line PATTERN [SECONDS]: next probe line must match, within 10 s
    local line
    if ! read -r -t "${2:-10}" line <&"${PROBE[0]}"; then
        echo "FAULT: probe said nothing within ${2:-10} s (waiting for '$1')" >&2
        exit 1
    fi
    echo "probe> $line"
    [[ "$line" == $1 ]] || { echo "FAULT: expected '$1'" >&2; exit 1; }
}

record() { # record FILE SECONDS: the sink's monitor, ended by the recording's own length
    mkfifo "$work/fifo.$$"
    # Both channels as the sink has them: a mono downmix by the recorder would apply its own
    # gain (PipeWire's pulse server sums at -3 dB); the checker reads the left one.
    parec --device=kivo_null.monitor --format=float32le --channels=2 --rate=48000 --raw \
        --latency-msec=10 >"$work/fifo.$$" &
    rec_pid=$!
    head -c "$(($2 * 48000 * 8))" <"$work/fifo.$$" >"$1" &
    head_pid=$!
    local i size
    for i in $(seq 1 500); do # until 50 ms of audio arrived: the recording runs
        size="$(stat -c %s "$1" 2>/dev/null || echo 0)"
        [ "$size" -ge $((2400 * 8)) ] && return 0
        sleep 0.01
    done
    echo "FAULT: parec recorded nothing" >&2
    exit 1
}

finish_record() {
    wait "$head_pid"
    head_pid=""
    kill "$rec_pid" 2>/dev/null || true
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=""
    rm -f "$work/fifo.$$"
}

server_start
levels="0.8,0.2,0.5,0.35,0.65,0.1,0.9,0.45"
coproc PROBE { exec "$probe" play --output "$kind" --levels "$levels" --spacing 4800 \
    2>"$work/probe.err"; }
probe_pid=$PROBE_PID
# The device's rate is known once the start returns (the null sink runs at 48 kHz), never 0.
expect_line "ready at 48000Hz"
pulse_wait_settled
record "$work/first.raw" 3
echo "sequence" >&"${PROBE[1]}"
expect_line "scheduled"
finish_record
"$probe" analyze "$work/first.raw" --levels "$levels" --spacing 4800

# Pause and resume as the idle pause and the next sound do: libpulse and PipeWire streams stay
# open and resume with one message; SDL closed its device and needs a start. Sound must flow.
echo "pause-resume" >&"${PROBE[1]}"
if [ "$kind" = sdl ]; then expect_line "resumed by start"; else expect_line "resumed by message"; fi
record "$work/resumed.raw" 3
echo "sequence" >&"${PROBE[1]}"
expect_line "scheduled"
finish_record
"$probe" analyze "$work/resumed.raw" --levels "$levels" --spacing 4800

# Kill the server under the open output; bring it back; the output must find it by itself
# (it retries every 0.5 s) within 2 s, with nobody but the probe's steady clicks asking.
echo "tick" >&"${PROBE[1]}"
server_stop
expect_line "deviceLost*"
server_start
expect_after_losses "deviceRestored restarted at 48000Hz" 2
# A freshly started null sink first plays out a 2 s block of its own silence, whoever
# connects; once it serves streams, the clicks must be there at their level.
pulse_wait_settled
record "$work/after.raw" 1
finish_record
"$probe" analyze "$work/after.raw" --levels "0.5,0.5,0.5,0.5,0.5" --first-within 9600
echo "quit" >&"${PROBE[1]}"
wait "$probe_pid"
probe_pid=""
echo "PASS"
