#!/usr/bin/env bash
# Kivo on KDE's Wayland session, as a user meets it: a private session bus, KWin on its virtual
# backend (no output, no input devices), the real kivo (QT_QPA_PLATFORM=offscreen,
# XDG_CURRENT_DESKTOP=KDE) with a rule that silences everything in one application, Kivo's KWin
# script installed through Kivo's own InstallKWinScript (what the settings window's button runs:
# copied into $XDG_DATA_HOME/kwin/scripts, turned on in kwinrc, loaded and run in KWin), and a
# GTK window of that application (its Wayland app id) opened on KWin. Checks, through
# `kivo ctl status`: the window activated makes Kivo quiet in it; a FocusChanged call from any
# other client is refused with AccessDenied and changes nothing; the window closed ends the
# quiet; KWin killed (leaving the bus without a last report) ends it too.
# Skips, saying why, when KWin is not installed. Needs the release build. Prints
# "kwin: N passed, N failed"; exits non-zero when a step failed, naming it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kivo="$repo/build/release/bin/kivo"
window="$repo/tests/integration/focus/password_window.py"
script="$repo/resources/kwin/kivo-focus/contents/code/main.js"
[ -x "$kivo" ] || { echo "kwin: needs the release build (scripts/build.sh release)" >&2; exit 1; }
if ! command -v kwin_wayland >/dev/null; then
    echo "kwin: SKIP KWin is not installed here (Debian package kwin-wayland)"
    exit 0
fi

passed=0
failed=0
failed_steps=()
check() { # check NAME COMMAND...
    local name="$1"
    shift
    if "$@"; then
        echo "kwin: ok   $name"
        passed=$((passed + 1))
    else
        echo "kwin: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

dir="$(mktemp -d "${TMPDIR:-/tmp}/kivo-kwin.XXXXXX")"
bus_pid=""
kwin_pid=""
kivo_pid=""
window_pid=""
stop() { # stop PID...
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    stop "$window_pid" "$kivo_pid" "$kwin_pid"
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -m 700 "$dir/runtime"
mkdir -p "$dir/home/.local/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Focus Example\nExec=/bin/true\n' \
    >"$dir/home/.local/share/applications/org.example.Focus.desktop"
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config"
export XDG_DATA_HOME="$dir/home/.local/share" XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
export LANG=C.UTF-8 LANGUAGE=en
unset DISPLAY

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$dir/bus.address" 4>"$dir/bus.pid"
bus_pid="$(cat "$dir/bus.pid")"
DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/bus.address")"
export DBUS_SESSION_BUS_ADDRESS

# Debian gives kwin_wayland a file capability (CAP_SYS_RESOURCE, for its scheduling); where the
# process may not hold it (a container's bounding set) the kernel refuses to run the file at all.
# A copy without the capability is the same program.
cp /usr/bin/kwin_wayland "$dir/kwin_wayland"
QT_QPA_PLATFORM=offscreen "$dir/kwin_wayland" --virtual --no-lockscreen --socket wayland-kivo \
    --width 800 --height 600 >"$dir/kwin.log" 2>&1 &
kwin_pid=$!
export WAYLAND_DISPLAY=wayland-kivo

bus_owner() { gdbus call --session -d org.freedesktop.DBus -o / -m org.freedesktop.DBus.GetNameOwner "$1" 2>/dev/null; }
wait_for_name() { # wait_for_name NAME: up to 10 s
    local _
    for _ in $(seq 100); do
        bus_owner "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}
if ! wait_for_name org.kde.KWin; then
    echo "kwin: FAIL KWin starts on its virtual backend"
    tail -20 "$dir/kwin.log"
    echo "kwin: 0 passed, 1 failed"
    exit 1
fi


# Kivo's own windows are not what this checks; offscreen, it outlives KWin as it would a
# compositor's restart.
QT_QPA_PLATFORM=offscreen "$kivo" >"$dir/kivo.out" 2>"$dir/kivo.log" &
kivo_pid=$!
wait_for_name io.kivo.Kivo || true
"$kivo" ctl set quietApps org.example.Focus.desktop:everything >/dev/null

# The settings window's button and this call run the same install: the script copied into the
# user's KWin scripts folder, turned on in kwinrc where kwriteconfig5 is installed, and loaded
# and run in the running KWin.
install_script() { # KWin offers its scripting interface a moment after it takes its name
    local out _
    for _ in $(seq 50); do
        if out="$(gdbus call --session -d io.kivo.Kivo -o /io/kivo/Kivo \
            -m io.kivo.Kivo.InstallKWinScript 2>&1)"; then
            break
        fi
        sleep 0.2
    done
    [ "$out" = "('',)" ] || { echo "kwin: InstallKWinScript answered: $out"; return 1; }
    cmp -s "$script" "$XDG_DATA_HOME/kwin/scripts/kivo-focus/contents/code/main.js" ||
        { echo "kwin: the installed main.js differs from Kivo's"; return 1; }
    grep -qx 'kivo-focusEnabled=true' "$XDG_CONFIG_HOME/kwinrc" ||
        { echo "kwin: kwinrc does not turn the script on"; return 1; }
}
if command -v kwriteconfig5 >/dev/null; then
    check "Kivo installs its script, turns it on in kwinrc and KWin runs it" install_script
else
    echo "kwin: FAIL kwriteconfig5 is not installed (Debian package libkf5config-bin)"
    failed=$((failed + 1))
fi

status_is() { # status_is TEXT: `kivo ctl status` prints exactly TEXT within 10 s ("" for none)
    local _ now
    for _ in $(seq 100); do
        # No sound server runs here: the line saying so is not what this checks.
        now="$("$kivo" ctl status 2>&1 | grep -v '^no sound: ')" || true
        [ "$now" = "$1" ] && return 0
        sleep 0.1
    done
    echo "kwin: kivo ctl status printed \"$now\", expected \"$1\""
    return 1
}

open_window() {
    /usr/bin/python3 "$window" "$dir/control" org.example.Focus >"$dir/window.out" 2>&1 &
    window_pid=$!
}
mkfifo "$dir/control"
exec 7<>"$dir/control"
check "Kivo is not quiet before the application has the focus" status_is ""
open_window
check "the application's window activated on KWin: Kivo is quiet in it" status_is "Quiet in Focus Example"

refused_from_another_client() {
    local out
    if out="$(gdbus call --session -d io.kivo.Kivo -o /io/kivo/Kivo -m io.kivo.Kivo.FocusChanged \
        '' '' false 2>&1)"; then
        echo "kwin: a FocusChanged from another client was taken: $out"
        return 1
    fi
    case "$out" in
    *org.freedesktop.DBus.Error.AccessDenied*) ;;
    *) echo "kwin: unexpected answer: $out"; return 1 ;;
    esac
    sleep 0.3
    [ "$("$kivo" ctl status | grep -v '^no sound: ')" = "Quiet in Focus Example" ]
}
check "a report from another client is refused and changes nothing" refused_from_another_client

echo quit >&7
wait "$window_pid" 2>/dev/null || true
window_pid=""
check "the window closed: the quiet ends" status_is ""

open_window
check "the window opened again: quiet again" status_is "Quiet in Focus Example"
# Killed, as a crash ends it: a KWin that quits in order deactivates its windows first, and the
# script reports that; a killed one reports nothing more.
kill -KILL "$kwin_pid"
wait "$kwin_pid" 2>/dev/null || true
kwin_pid=""
check "KWin killed: its last report is stale and the quiet ends" status_is ""
check "Kivo still runs" kill -0 "$kivo_pid"

echo "kwin: $passed passed, $failed failed"
if [ "$failed" -gt 0 ]; then
    echo "kwin: failed: ${failed_steps[*]}"
    echo "kwin: the end of Kivo's log:"
    tail -20 "$dir/kivo.log"
    exit 1
fi
