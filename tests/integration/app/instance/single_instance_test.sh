#!/usr/bin/env bash
# One Kivo per session, as a user meets it: the real kivo on a private Xvfb and a private
# session bus. A second kivo asks the first to show its settings and exits 0, leaving one
# instance that still owns io.kivo.Kivo; without a session bus the lock in $XDG_RUNTIME_DIR
# does the same; SIGTERM ends the instance with status 0.
# Usage: single_instance_test.sh KIVO_EXECUTABLE
set -euo pipefail
kivo="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-instance.XXXXXX")"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "single-instance test: $*" >&2
    for f in "$work"/*.out "$work"/*.err; do
        [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}
# Polls (up to 10 s) until the command succeeds.
wait_for() {
    local i
    for i in $(seq 1 400); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.025
    done
    return 1
}

mkdir -p "$work/runtime" "$work/home" "$work/config"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
# No sound server is started: point every client at nothing so no one else's is used.
export PULSE_SERVER="unix:$work/no-pulse" PIPEWIRE_REMOTE="$work/no-pipewire"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" \
    >"$work/xvfb.err" 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" \
    >"$work/dbus.err" 2>&1 &
pids+=($!)
wait_for test -s "$work/bus" || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"

owner() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner string:io.kivo.Kivo 2>/dev/null | tr -d ' '
}
owned() { [ -n "$(owner)" ]; }
unowned() { ! owned; }

# --- on the session bus
"$kivo" >"$work/first.out" 2>"$work/first.err" &
first=$!
pids+=("$first")
wait_for owned || fail "the first kivo never owned io.kivo.Kivo"
owner_before="$(owner)"
# An X11 session whose server offers XInput2 counts as trusted at once: capture starts at
# launch and no onboarding window opens.
wait_for grep -q "Input listener started" "$work/first.err" ||
    fail "input capture did not start at launch"
if xdotool search --name "Welcome to Kivo" >/dev/null 2>&1; then
    fail "the onboarding window opened on an X11 session"
fi

set +e
"$kivo" >"$work/second.out" 2>"$work/second.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the second kivo exited $status, not 0"
grep -q "already running" "$work/second.out" || fail "the second kivo did not say one is running"
kill -0 "$first" 2>/dev/null || fail "the first kivo ended when the second started"
[ "$(owner)" = "$owner_before" ] || fail "io.kivo.Kivo changed hands"
# The method the second one calls is there for any session client.
dbus-send --session --print-reply --dest=io.kivo.Kivo /io/kivo/Kivo io.kivo.Kivo.OpenSettings \
    >/dev/null || fail "OpenSettings is not callable"

kill -TERM "$first"
set +e
wait "$first"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the first kivo exited $status after SIGTERM, not 0"
# Termination stops a detector that runs (waiting for its thread, which logs its end).
if grep -q "Input listener started" "$work/first.err"; then
    grep -q "Input listener stopped" "$work/first.err" ||
        fail "the running detector was not stopped on SIGTERM"
fi
wait_for unowned || fail "io.kivo.Kivo still owned after the end"

# --- without a session bus: the lock
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
"$kivo" >"$work/locked-first.out" 2>"$work/locked-first.err" &
first=$!
pids+=("$first")
lock="$XDG_RUNTIME_DIR/kivo.lock"
held() { [ -e "$lock" ] && ! flock -n "$lock" true; }
wait_for held || fail "the first kivo never took $lock"
set +e
"$kivo" >"$work/locked-second.out" 2>"$work/locked-second.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the second kivo (lock) exited $status, not 0"
grep -q "already running" "$work/locked-second.out" ||
    fail "the second kivo (lock) did not say one is running"
kill -0 "$first" 2>/dev/null || fail "the first kivo (lock) ended when the second started"
kill -TERM "$first"
set +e
wait "$first"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the first kivo (lock) exited $status after SIGTERM, not 0"
held && fail "the lock outlived its instance"
echo "single-instance test: passed"
