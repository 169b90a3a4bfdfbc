#!/usr/bin/env bash
# Guards the real output end to end: clicks played through it must reach a PulseAudio null
# sink in order, at their levels, exactly spaced; and after the server dies under the open
# output and comes back, clicks must resume by themselves within 2 s.
# Usage: output_test.sh PROBE pulse|sdl
set -euo pipefail
probe="$1"
kind="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=pulse-server.sh
source "$here/pulse-server.sh"

pulse_setup
work="$KIVO_PULSE_DIR"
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
    pulse_cleanup
}
trap cleanup EXIT

expect_line() { # expect_line PATTERN: next probe line must match, within 10 s
    local line
    if ! read -r -t 10 line <&"${PROBE[0]}"; then
        echo "FAULT: probe said nothing (waiting for '$1')" >&2
        exit 1
    fi
    echo "probe> $line"
    [[ "$line" == $1 ]] || { echo "FAULT: expected '$1'" >&2; exit 1; }
}

record() { # record FILE SECONDS: the sink's monitor, ended by the recording's own length
    mkfifo "$work/fifo.$$"
    parec --device=kivo_null.monitor --format=float32le --channels=1 --rate=48000 --raw \
        --latency-msec=10 >"$work/fifo.$$" &
    rec_pid=$!
    head -c "$(($2 * 48000 * 4))" <"$work/fifo.$$" >"$1" &
    head_pid=$!
    local i
    for i in $(seq 1 200); do # until the recording stream exists
        pactl list short source-outputs | grep -q . && return 0
        sleep 0.01
    done
    echo "FAULT: parec did not connect" >&2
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

pulse_start
levels="0.8,0.2,0.5,0.35,0.65,0.1,0.9,0.45"
coproc PROBE { exec "$probe" play --output "$kind" --levels "$levels" --spacing 4800 \
    2>"$work/probe.err"; }
probe_pid=$PROBE_PID
expect_line "ready"
pulse_wait_settled
record "$work/first.raw" 3
echo "sequence" >&"${PROBE[1]}"
expect_line "scheduled"
finish_record
"$probe" analyze "$work/first.raw" --levels "$levels" --spacing 4800

# Kill the server under the open output; bring it back; the output must find it by itself.
echo "tick" >&"${PROBE[1]}"
pulse_stop
expect_line "deviceLost*"
pulse_start
record "$work/after.raw" 3
finish_record
"$probe" analyze "$work/after.raw" --levels "0.5,0.5,0.5,0.5,0.5" --first-within 96000
expect_line "deviceRestored restarted"
echo "quit" >&"${PROBE[1]}"
wait "$probe_pid"
probe_pid=""
echo "PASS"
