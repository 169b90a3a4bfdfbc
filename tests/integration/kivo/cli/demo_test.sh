#!/usr/bin/env bash
# Guards `kivo demo` where a user meets it: with a sound server it must play the tour through
# the server (heard on the null sink's monitor) and write no file; with no server at all it
# must say so and render the same tour to kivo-demo.wav in the current directory.
# Usage: demo_test.sh KIVO RESOURCE_DIR
set -euo pipefail
kivo="$1"
resources="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../../audio/pulse-server.sh
source "$here/../../audio/pulse-server.sh"

pulse_setup
work="$KIVO_PULSE_DIR/work"
mkdir -p "$work"
rec_pid=""
cleanup() {
    if [ -n "$rec_pid" ]; then
        kill "$rec_pid" 2>/dev/null || true
        wait "$rec_pid" 2>/dev/null || true
    fi
    pulse_cleanup
}
trap cleanup EXIT
fail() {
    echo "FAULT: $*" >&2
    exit 1
}

# 1. No server anywhere: PULSE_SERVER names a socket nobody listens on, and the private
#    runtime directory holds no other sound server.
cd "$work"
"$kivo" demo --resources "$resources" >demo.out 2>demo.err || fail "demo without a server failed: $(cat demo.err)"
grep -q "rendered the demo to $work/kivo-demo.wav" demo.out || fail "no word of the file: $(cat demo.out)"
[ -s kivo-demo.wav ] || fail "kivo-demo.wav was not written"
"$kivo" replay "$resources/demo.jsonl" --resources "$resources" --render reference.wav \
    2>/dev/null || fail "reference render failed"
cmp -s kivo-demo.wav reference.wav || fail "the demo file differs from the rendered demo trace"
seconds="$(soxi -D kivo-demo.wav)"
awk -v s="$seconds" 'BEGIN { exit !(s >= 10 && s <= 21) }' || fail "demo file lasts $seconds s"
rm -f kivo-demo.wav reference.wav

# 2. A server with a null sink: the tour plays through it, in real time, and no file appears.
pulse_start
parec --device=kivo_null.monitor --format=float32le --channels=1 --rate=48000 --raw \
    --latency-msec=20 >"$work/monitor.raw" &
rec_pid=$!
for _ in $(seq 1 200); do # until the recording stream exists
    pactl list short source-outputs | grep -q . && break
    sleep 0.01
done
pactl list short source-outputs | grep -q . || fail "parec did not connect"
start=$(date +%s.%N)
"$kivo" demo --resources "$resources" >demo.out 2>demo.err || fail "demo with a server failed: $(cat demo.err)"
end=$(date +%s.%N)
kill "$rec_pid"
wait "$rec_pid" 2>/dev/null || true
rec_pid=""
[ ! -e kivo-demo.wav ] || fail "the demo wrote a file although the server was there"
! grep -q "rendered the demo" demo.out || fail "the demo claims it rendered: $(cat demo.out)"
# Real time: the tour takes as long as the trace (14 s and its tail), give or take start-up.
awk -v a="$start" -v b="$end" 'BEGIN { exit !(b - a >= 14) }' || fail "the demo did not play in real time"
# What the monitor heard: the tour's sounds, not silence. The first half second is left out: a
# fresh recording stream can start with a few milliseconds of junk, and the tour starts later.
stats="$(sox -t raw -r 48000 -e floating-point -b 32 -c 1 "$work/monitor.raw" -n trim 0.5 stat 2>&1)"
peak="$(echo "$stats" | sed -n 's/^Maximum amplitude: *//p')"
rms="$(echo "$stats" | sed -n 's/^RMS *amplitude: *//p')"
echo "monitor: peak $peak, rms $rms"
awk -v p="$peak" -v r="$rms" 'BEGIN { exit !(p > 0.05 && r > 0.005) }' || fail "the null sink heard nothing (peak $peak, rms $rms)"

# 3. A stop signal mid-tour (a closed terminal, a service manager) ends the demo as its end does:
#    status 0, no file; a live replay stopped so still writes the pulses it played.
for signal in TERM HUP; do
    rm -f demo.out
    "$kivo" demo --resources "$resources" >demo.out 2>demo.err &
    demo_pid=$!
    for _ in $(seq 1 500); do # until the tour is playing
        grep -q "playing a" demo.out 2>/dev/null && break
        sleep 0.01
    done
    grep -q "playing a" demo.out || fail "the demo did not start: $(cat demo.err)"
    kill -s "$signal" "$demo_pid"
    status=0
    wait "$demo_pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal ended the demo with status $status: $(cat demo.err)"
    [ ! -e kivo-demo.wav ] || fail "the stopped demo wrote a file"
done
"$kivo" replay "$resources/demo.jsonl" --resources "$resources" --pulses stopped.jsonl \
    >/dev/null 2>replay.err &
replay_pid=$!
for _ in $(seq 1 500); do
    grep -q "gesture detector started" replay.err 2>/dev/null && break
    sleep 0.01
done
sleep 1 # into the tour's first sounds, which pulse
kill -s INT "$replay_pid"
status=0
wait "$replay_pid" || status=$?
[ "$status" -eq 0 ] || fail "SIGINT ended the live replay with status $status: $(cat replay.err)"
[ -e stopped.jsonl ] || fail "the stopped live replay wrote no pulses file"

echo "demo: played through the server and rendered without one, and stops on a signal"
