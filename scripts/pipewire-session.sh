#!/usr/bin/env bash
# PipeWire as desktops run it: pipewire, wireplumber and pipewire-pulse on a private runtime
# directory and session bus, with two null sinks made by PipeWire itself
# (support.null-audio-sink nodes: "kivo_null", the default, and "kivo_null_b"), so nothing is
# shared with the machine's own sound server or another test's.
#
# Sourced (tests/integration/audio/pipewire-server.sh for the audio suite and the audio latency
# benchmark, bench/tray-session.sh with KIVO_SOUND_SERVER=pipewire), it gives:
#   pw_session_setup     makes KIVO_PW_SESSION_DIR; exports XDG_RUNTIME_DIR, HOME, PULSE_SERVER
#                        and the session bus address there
#   pw_session_start     starts the bus (once) and the three daemons; waits until kivo_null is
#                        the default sink
#   pw_session_stop      stops the three daemons (the bus stays), as when the user's PipeWire
#                        service goes down with its wireplumber and pipewire-pulse
#   pw_session_restart_wireplumber
#   pw_session_cleanup   stops everything and removes the directory
#
# Run, it checks the real tray application on that session, once on its native PipeWire output
# and once on libpulse through pipewire-pulse: the test click is heard on the default sink's
# monitor; after wireplumber restarts, and after pipewire is killed and started again, sound is
# back within 2 s with Kivo's outage lines; after the default sink is switched to the second null
# sink, the next sound plays there and not on the first. Then key -> sound latency with
# bench/tray-latency.sh on this session (median and p99), on cores 12-14 where the machine has
# them. Needs the release build.
#   scripts/pipewire-session.sh [PRESSES]    (default 200; CI runs 60)
# Prints "pipewire: N passed, N failed"; exits non-zero when a step failed, naming it.

pw_session_setup() {
    KIVO_PW_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kivo-pw-session.XXXXXX")"
    mkdir -p "$KIVO_PW_SESSION_DIR/runtime" "$KIVO_PW_SESSION_DIR/home/.config/pipewire/pipewire.conf.d"
    chmod 700 "$KIVO_PW_SESSION_DIR/runtime"
    export XDG_RUNTIME_DIR="$KIVO_PW_SESSION_DIR/runtime"
    export HOME="$KIVO_PW_SESSION_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    export XDG_STATE_HOME="$HOME/.state"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    unset PIPEWIRE_REMOTE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
    # Nodes of PipeWire's own, so they come back by themselves whenever pipewire starts again.
    local name description objects=""
    for name in kivo_null kivo_null_b; do
        description="Kivo null sink ${name#kivo_null}"
        objects+="    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = $name
               node.description = \"$description\" media.class = Audio/Sink
               object.linger = true audio.rate = 48000 audio.channels = 2
               audio.position = [ FL FR ] } }
"
    done
    printf 'context.objects = [\n%s]\n' "$objects" \
        >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/kivo-null-sinks.conf"
    KIVO_PW_SESSION_BUS_PID=""
    KIVO_PW_SESSION_PIDS=()
}

pw_session_start() {
    local i
    if [ -z "$KIVO_PW_SESSION_BUS_PID" ]; then
        dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
            >>"$KIVO_PW_SESSION_DIR/dbus.log" 2>&1 &
        KIVO_PW_SESSION_BUS_PID=$!
        for i in $(seq 1 200); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.01; done
    fi
    pipewire >>"$KIVO_PW_SESSION_DIR/pipewire.log" 2>&1 &
    KIVO_PW_SESSION_PIDS[0]=$!
    for i in $(seq 1 300); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.01; done
    wireplumber >>"$KIVO_PW_SESSION_DIR/wireplumber.log" 2>&1 &
    KIVO_PW_SESSION_PIDS[1]=$!
    pipewire-pulse >>"$KIVO_PW_SESSION_DIR/pipewire-pulse.log" 2>&1 &
    KIVO_PW_SESSION_PIDS[2]=$!
    for i in $(seq 1 500); do
        if pactl info 2>/dev/null | grep '^Default Sink: kivo_null' >/dev/null; then
            return 0
        fi
        sleep 0.01
    done
    echo "pipewire-session: no default null sink" >&2
    pactl info >&2 || true
    tail -n 20 "$KIVO_PW_SESSION_DIR"/*.log >&2
    return 1
}

pw_session_stop() {
    local pid
    for pid in "${KIVO_PW_SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${KIVO_PW_SESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    KIVO_PW_SESSION_PIDS=()
    # A socket left behind would pass for the next start's server before it listens.
    rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock"
}

pw_session_restart_wireplumber() {
    kill "${KIVO_PW_SESSION_PIDS[1]}" 2>/dev/null || true
    wait "${KIVO_PW_SESSION_PIDS[1]}" 2>/dev/null || true
    wireplumber >>"$KIVO_PW_SESSION_DIR/wireplumber.log" 2>&1 &
    KIVO_PW_SESSION_PIDS[1]=$!
}

pw_session_cleanup() {
    pw_session_stop
    if [ -n "${KIVO_PW_SESSION_BUS_PID:-}" ]; then
        kill "$KIVO_PW_SESSION_BUS_PID" 2>/dev/null || true
        wait "$KIVO_PW_SESSION_BUS_PID" 2>/dev/null || true
        KIVO_PW_SESSION_BUS_PID=""
    fi
    if [ -n "${KIVO_PW_SESSION_DIR:-}" ] && [ -d "$KIVO_PW_SESSION_DIR" ]; then
        rm -rf "$KIVO_PW_SESSION_DIR"
    fi
}

# Sourced: the functions only.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then
    return 0
fi

set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
presses="${1:-200}"
kivo="$repo/build/release/bin/kivo"
tray_host="$(find "$repo/build/release/tests" -name kivo_tray_host -type f -perm -u+x 2>/dev/null | head -1)"
if [ ! -x "$kivo" ] || [ -z "$tray_host" ]; then
    echo "pipewire: needs the release build (scripts/build.sh release)" >&2
    exit 1
fi

passed=0
failed=0
failed_steps=()
check() { # check NAME COMMAND...
    local name="$1"
    shift
    if "$@"; then
        echo "pipewire: ok   $name"
        passed=$((passed + 1))
    else
        echo "pipewire: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

expected_failures=()
xfail_check() { # xfail_check NAME COMMAND...: status 2 is a known failure of the stack, not Kivo's
    local name="$1" status=0
    shift
    "$@" || status=$?
    if [ "$status" -eq 2 ]; then
        echo "pipewire: XFAIL $name (the session manager relinked no client; not counted)"
        expected_failures+=("$name")
    elif [ "$status" -eq 0 ]; then
        echo "pipewire: ok   $name"
        passed=$((passed + 1))
    else
        echo "pipewire: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

pw_session_setup
work="$KIVO_PW_SESSION_DIR"
others=()
kivo_pid=""
cleanup() {
    local pid
    for pid in $kivo_pid "${others[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $kivo_pid "${others[@]}"; do wait "$pid" 2>/dev/null || true; done
    pw_session_cleanup
}
trap cleanup EXIT

pw_session_start
nodes_of() { # the support.null-audio-sink nodes PipeWire holds, one name per line
    pw-dump 2>/dev/null | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    p = o.get("info", {}).get("props", {}) or {}
    if p.get("factory.name") == "support.null-audio-sink":
        print(p.get("node.name"))'
}
null_sinks() { [ "$(nodes_of | sort | tr '\n' ' ')" = "kivo_null kivo_null_b " ]; }
check "two support.null-audio-sink nodes, kivo_null the default" null_sinks

# A display and a tray host on the session's bus, so kivo runs tray-only as on a desktop.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
others+=($!)
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.025; done
export DISPLAY=":$(head -1 "$work/display")"
"$tray_host" >"$work/host.out" 2>"$work/host.err" &
others+=($!)
for _ in $(seq 1 200); do grep -q ready "$work/host.out" 2>/dev/null && break; sleep 0.025; done
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

peak() { # peak FILE: the largest absolute sample of a raw stereo float recording
    sox -t raw -r 48000 -e float -b 32 -c 2 "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}
# clicked_on SINK [OTHER]: records both monitors, plays the test click; it must reach SINK's
# monitor (peak above 0.05) and not OTHER's.
clicked_on() {
    local sink="$1" other="${2:-}" recs=() name pid a b
    for name in "$sink" $other; do
        timeout 1.6 parec --device="$name.monitor" --format=float32le --channels=2 --rate=48000 \
            --raw --latency-msec=10 >"$work/$name.raw" 2>/dev/null &
        recs+=($!)
    done
    sleep 0.4
    "$kivo" ctl test-click || return 1
    for pid in "${recs[@]}"; do wait "$pid" 2>/dev/null || true; done
    a="$(peak "$work/$sink.raw")"
    echo "pipewire: peak on $sink: ${a:-none}"
    awk -v p="${a:-0}" 'BEGIN { exit !(p > 0.05) }' || return 1
    if [ -n "$other" ]; then
        b="$(peak "$work/$other.raw")"
        echo "pipewire: peak on $other: ${b:-none}"
        awk -v p="${b:-1}" 'BEGIN { exit !(p < 0.001) }' || return 1
    fi
}
# The client API of kivo's playback stream as PipeWire reports it ("" for a native client).
stream_api() {
    pw-dump 2>/dev/null | python3 -c '
import json, sys
objects = json.load(sys.stdin)
clients = {o["id"]: (o.get("info", {}).get("props", {}) or {}) for o in objects
           if o.get("type") == "PipeWire:Interface:Client"}
for o in objects:
    p = o.get("info", {}).get("props", {}) or {}
    if p.get("media.class") == "Stream/Output/Audio" and p.get("application.name") == "Kivo":
        c = clients.get(p.get("client.id"), {})
        print(c.get("client.api", "native"))
        break'
}
wait_line() { # wait_line TEXT SECONDS [FROM_LINE]: kivo logs a line containing TEXT
    for _ in $(seq 1 $(($2 * 100))); do
        tail -n +"${3:-1}" "$work/kivo.log" | grep -F -- "$1" >/dev/null && return 0
        sleep 0.01
    done
    return 1
}

for mode in native pulse; do
    label="PipeWire output"
    # Kivo takes its native output whenever PipeWire answers; a remote that does not exist makes
    # it take libpulse, which reaches pipewire-pulse.
    env=()
    if [ "$mode" = pulse ]; then
        label="libpulse through pipewire-pulse"
        env=(PIPEWIRE_REMOTE=kivo-no-such-remote)
    fi
    pactl set-default-sink kivo_null
    rm -rf "$HOME/.config/Kivo"
    env "${env[@]}" "$kivo" >"$work/kivo.out" 2>"$work/kivo.log" &
    kivo_pid=$!
    if ! wait_line "Audio engine running=true" 10; then
        sed 's/^/kivo> /' "$work/kivo.log"
        check "$label: kivo starts" false
        kill "$kivo_pid"; wait "$kivo_pid" 2>/dev/null || true; kivo_pid=""
        continue
    fi
    expected_api=native
    [ "$mode" = pulse ] && expected_api=pipewire-pulse
    on_api() {
        local api=""
        for _ in $(seq 1 100); do
            api="$(stream_api)"
            [ -n "$api" ] && break
            sleep 0.05
        done
        echo "pipewire: kivo's stream: client.api=${api:-none}"
        [ "$api" = "$expected_api" ]
    }
    check "$label: kivo's stream is a $expected_api client" on_api
    check "$label: the test click is heard on the default sink" clicked_on kivo_null

    # Beside Kivo, pw-play plays silence as any other client would, to tell a fault of Kivo's
    # from one of the session manager's: Debian 12's WirePlumber (0.4.13) links no stream that
    # exists when it starts again, nor any stream made after one such (seen with pw-play alone).
    # Kivo heard: ok. Neither relinked: an expected failure, printed as XFAIL. pw-play relinked
    # but Kivo silent: a failure of Kivo's.
    restarted_wireplumber() {
        local reference
        sox -n -r 48000 -c 2 "$work/silence.wav" trim 0 30
        pw-play "$work/silence.wav" >/dev/null 2>&1 &
        reference=$!
        sleep 0.5
        pw_session_restart_wireplumber
        sleep 1.5
        if clicked_on kivo_null; then
            kill "$reference"; wait "$reference" 2>/dev/null || true
            return 0
        fi
        local relinked=no
        pw-link -l | grep '^pw-play' >/dev/null && relinked=yes
        kill "$reference"; wait "$reference" 2>/dev/null || true
        echo "pipewire: after the restart pw-play is relinked: $relinked"
        [ "$relinked" = no ] && return 2
        return 1
    }
    xfail_check "$label: sound after wireplumber restarted" restarted_wireplumber

    back_after_restart() {
        local from start
        from=$(($(wc -l <"$work/kivo.log") + 1))
        pw_session_stop
        # The outage as Kivo sees it: its output lost, a sound asked for meanwhile.
        wait_line "failed to start" 5 "$from" || { echo "pipewire: no outage line"; return 1; }
        "$kivo" ctl test-click
        sleep 1
        start=$(date +%s.%N)
        pw_session_start || return 1
        if ! wait_line "Sound is back after" 2 "$from"; then
            echo "pipewire: no 'Sound is back' line within 2 s of the restart"
            tail -n +"$from" "$work/kivo.log" | sed 's/^/kivo> /'
            return 1
        fi
        echo "pipewire: back $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after pipewire started again"
        tail -n +"$from" "$work/kivo.log" | grep -E 'failed to start|still unavailable|Sound is back' |
            sed 's/^/kivo> /'
        clicked_on kivo_null
    }
    check "$label: pipewire killed and restarted: sound back within 2 s, with the outage lines" \
        back_after_restart

    switched_sink() {
        pactl set-default-sink kivo_null_b || return 1
        sleep 0.5
        clicked_on kivo_null_b kivo_null
    }
    check "$label: default sink switched: the next sound plays on the new one" switched_sink

    kill "$kivo_pid" 2>/dev/null || true
    wait "$kivo_pid" 2>/dev/null || true
    kivo_pid=""
done

# Key -> sound latency through the real tray application on this stack (the benchmark starts
# its own session of the same kind). A measurement, not a goal: the step fails only when the
# benchmark cannot run or hears no key sound.
latency() {
    local pin=() out
    if taskset -c 12-14 true 2>/dev/null; then pin=(taskset -c 12-14); fi
    out="$(KIVO_SOUND_SERVER=pipewire "${pin[@]}" "$repo/bench/tray-latency.sh" "$presses" 2>"$work/latency.err")" ||
        { cat "$work/latency.err"; return 1; }
    echo "pipewire: $out (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    echo "$out" | grep 'median' >/dev/null
}
check "key -> sound latency on PipeWire ($presses presses)" latency

if [ "$failed" -ne 0 ]; then
    printf 'pipewire: failed step: %s\n' "${failed_steps[@]}" >&2
fi
if [ ${#expected_failures[@]} -ne 0 ]; then
    printf 'pipewire: expected failure (the stack, not Kivo): %s\n' "${expected_failures[@]}"
fi
echo "pipewire: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
