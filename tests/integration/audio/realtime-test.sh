#!/usr/bin/env bash
# The render threads of the real tray application, raised through the real RealtimeKit: a system
# bus, polkitd and rtkit-daemon started for the test in a private mount namespace (/run/dbus and
# /etc/polkit-1/rules.d are tmpfs there, so the machine's own bus and rules are never touched),
# with a polkit rule deciding what RealtimeKit may grant:
#   (a) RealtimeKit on the bus: the libpulse output's thread ("kivo-pulse", on PulseAudio) and the
#       PipeWire output's data thread ("kivo-audio-rt", on PipeWire with WirePlumber) run
#       SCHED_RR at the broker's MaxRealtimePriority;
#   (b) no system bus at all: the thread stays as it was, one log line says why, sound plays.
# In each case kivo logs exactly one line about it. Run as root (CI is); otherwise skipped (77).
# polkit authorizes root for every action, so a refusal (and the raised nice level that follows
# it) cannot be shown here with the test running as root.
# Usage: realtime-test.sh   (needs the release build: build/release/bin/kivo and the tray host)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"

if [ "${1:-}" != "--inside" ]; then
    if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
        echo "realtime: needs root and a private mount namespace; skipped"
        exit 77
    fi
    for tool in /usr/libexec/rtkit-daemon /usr/lib/polkit-1/polkitd dbus-daemon; do
        if [ ! -x "$tool" ] && ! command -v "$tool" >/dev/null; then
            echo "realtime: $tool is missing (scripts/install-deps.sh installs it)"
            exit 1
        fi
    done
    exec unshare --mount --propagation private bash "${BASH_SOURCE[0]}" --inside
fi

passed=0
failed=0
check() { # check NAME COMMAND...
    local name="$1"
    shift
    if "$@"; then
        echo "realtime: ok   $name"
        passed=$((passed + 1))
    else
        echo "realtime: FAIL $name"
        failed=$((failed + 1))
    fi
}

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-realtime.XXXXXX")"
mount -t tmpfs -o mode=755 tmpfs /run/dbus 2>/dev/null ||
    { mkdir -p /run/dbus && mount -t tmpfs -o mode=755 tmpfs /run/dbus; }
mkdir -p /etc/polkit-1/rules.d
mount -t tmpfs -o mode=755 tmpfs /etc/polkit-1/rules.d
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; tray_cleanup 2>/dev/null || true; [ -n "${KIVO_RT_KEEP:-}" ] && cp -r "$work" "$KIVO_RT_KEEP"; rm -rf "$work"' EXIT

# What RealtimeKit may grant the test (root, no logind session: polkit's "any" subject).
allow() { # allow ACTION_SUFFIX...
    {
        echo 'polkit.addRule(function(action, subject) {'
        local suffix
        for suffix in "$@"; do
            echo "    if (action.id == \"org.freedesktop.RealtimeKit1.$suffix\") { return polkit.Result.YES; }"
        done
        echo '    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") == 0) { return polkit.Result.NO; }'
        echo '});'
    } >/etc/polkit-1/rules.d/50-kivo-realtime-test.rules
}
start_broker() { # a system bus, polkitd and rtkit-daemon on it
    allow "$@"
    rm -f /run/dbus/system_bus_socket
    dbus-daemon --system --nofork --nopidfile >>"$work/system-bus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 200); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.025; done
    /usr/lib/polkit-1/polkitd --no-debug >>"$work/polkitd.log" 2>&1 &
    pids+=($!)
    # rtkit-daemon forbids itself to grow files, so its output goes through a pipe. It caps the
    # processes of the user it runs as, so it runs as one of its own here ("nobody"), not as
    # "rtkit": a desktop's own broker may be running as that one on the same machine. Nothing
    # asks for the broker's name before it owns it, which would have the bus start another.
    /usr/libexec/rtkit-daemon --stderr --user-name=nobody 2> >(cat >>"$work/rtkit.log") &
    pids+=($!)
    for _ in $(seq 1 200); do
        busctl --system list --no-legend 2>/dev/null | grep '^org.freedesktop.RealtimeKit1 ' >/dev/null &&
            return 0
        sleep 0.05
    done
    echo "realtime: RealtimeKit did not come up"
    cat "$work"/*.log
    return 1
}

# shellcheck source=../../../bench/tray-session.sh
source "$repo/bench/tray-session.sh"
thread_of() { # thread_of NAME: the kernel id of kivo's thread called NAME
    local t
    for t in /proc/"$KIVO_PID"/task/*; do
        if [ "$(cat "$t/comm" 2>/dev/null)" = "$1" ]; then basename "$t"; fi
    done
}
scheduling() { # scheduling TID: "POLICY RT_PRIORITY NICE" (policy 0 normal, 2 round-robin)
    awk '{ sub(/^.*\) /, ""); print $39, $38, $17 }' /proc/"$KIVO_PID"/task/"$1"/stat
}
thread=kivo-pulse # the render thread of the session's output
run_tray() { # run_tray: the tray application on a private display, bus and sound server
    tray_setup
    tray_start_kivo
    tray_wait_line "Audio thread $thread" 10 && tray_wait_line "Audio engine running=true" 10
}
expect_thread() { # expect_thread "POLICY RT_PRIORITY NICE" LOG_TEXT; NICE "same": the process's
    local tid got lines want="$1"
    tid="$(thread_of "$thread")"
    [ -n "$tid" ] || { echo "realtime: no $thread thread"; return 1; }
    got="$(scheduling "$tid")"
    want="${want/same/$(scheduling "$KIVO_PID" | awk '{print $3}')}"
    lines="$(grep -c "Audio thread $thread" "$KIVO_LOG")"
    echo "realtime: $thread scheduling (policy, rt priority, nice): $got; log: $(grep "Audio thread $thread" "$KIVO_LOG")"
    # Only that thread: the others run as the process does.
    local others
    others="$(for t in /proc/"$KIVO_PID"/task/*; do
        [ "$(cat "$t/comm" 2>/dev/null)" = "$thread" ] || scheduling "$(basename "$t")"
    done | awk '$1 != 0' | wc -l)"
    [ "$others" -eq 0 ] || echo "realtime: $others other threads run real-time"
    [ "$got" = "$want" ] && [ "$lines" -eq 1 ] && [ "$others" -eq 0 ] &&
        grep -F -- "$2" "$KIVO_LOG" >/dev/null
}
end_tray() {
    tray_cleanup
    KIVO_PID=""
}

if start_broker acquire-real-time acquire-high-priority; then
    max="$(busctl --system get-property org.freedesktop.RealtimeKit1 /org/freedesktop/RealtimeKit1 \
        org.freedesktop.RealtimeKit1 MaxRealtimePriority | awk '{print $2}')"
    if run_tray; then
        check "PulseAudio, real-time granted: kivo-pulse runs round-robin at priority $max" \
            expect_thread "2 $max same" "runs at real-time priority $max (RealtimeKit)."
    else
        check "PulseAudio, real-time granted: the tray starts" false
    fi
    end_tray
    thread=kivo-audio-rt
    if KIVO_SOUND_SERVER=pipewire run_tray; then
        check "PipeWire, real-time granted: kivo-audio-rt runs round-robin at priority $max" \
            expect_thread "2 $max same" "runs at real-time priority $max (RealtimeKit)."
    else
        check "PipeWire, real-time granted: the tray starts" false
    fi
    KIVO_SOUND_SERVER=pipewire end_tray
    thread=kivo-pulse
    stop_all
else
    check "RealtimeKit runs on the test's system bus" false
fi

# No broker and no bus at all: as on a desktop without RealtimeKit.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
if run_tray; then
    check "no system bus: kivo-pulse stays as it was, one line says why, sound plays" \
        expect_thread "0 0 same" "runs at normal priority (RealtimeKit: no system bus"
else
    check "no system bus: the tray starts" false
fi
end_tray

echo "realtime: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
