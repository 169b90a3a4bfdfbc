#!/usr/bin/env bash
# Kivo on a Wayland session with no tray: sway on its headless backend, QT_QPA_PLATFORM=wayland,
# a session bus with no StatusNotifierWatcher (tests/integration/desktop/wayland-session.sh).
# Checks, as the compositor and a screen reader see it: the windows Kivo opens at launch (the
# welcome window, since no input device is readable, and Settings, since there is no tray) and
# About from `kivo ctl` are xdg-toplevels with the app id io.kivo.Kivo (read back from sway's
# tree); Settings shows the no-tray notice; `kivo ctl` reads and changes settings; a tray host
# that comes up later (the tray suite's own, tests/integration/kivo/tray/tray_host.cpp) gets
# Kivo's item and the notice goes; `kivo ctl quit` ends Kivo, and so does the notice's "Quit
# Kivo" button. A screenshot of the output goes to build/screenshots/wayland/. Input on Wayland
# comes from the devices (the evdev suites' stand-ins cover it); none is readable here.
# Needs the release build. Prints "wayland: N passed, N failed"; exits non-zero when a step
# failed, naming it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kivo="$repo/build/release/bin/kivo"
tray_host="$repo/build/release/tests/integration/kivo/tray/kivo_tray_host"
[ -x "$kivo" ] && [ -x "$tray_host" ] || { echo "wayland: needs the release build (scripts/build.sh release)" >&2; exit 1; }
# shellcheck source=../tests/integration/desktop/wayland-session.sh
source "$repo/tests/integration/desktop/wayland-session.sh"

passed=0
failed=0
failed_steps=()
check() { # check NAME COMMAND...
    local name="$1"
    shift
    if "$@"; then
        echo "wayland: ok   $name"
        passed=$((passed + 1))
    else
        echo "wayland: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

wl_session_setup
kivo_pid=""
host_pid=""
cleanup() {
    local pid
    for pid in $kivo_pid $host_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    wl_session_cleanup
}
trap cleanup EXIT
if ! wl_session_start; then
    echo "wayland: FAIL the headless compositor starts"
    echo "wayland: 0 passed, 1 failed"
    exit 1
fi
wl_user_command "$kivo"
"${WL_COMMAND[@]}" >"$WL_SESSION_DIR/kivo.out" 2>"$WL_SESSION_DIR/kivo.log" &
kivo_pid=$!

shown_as_kivo() { # shown_as_kivo TITLE: a toplevel TITLE with Kivo's app id
    if wl_wait_view io.kivo.Kivo "$1"; then
        echo "wayland: sway shows \"$1\" with app id io.kivo.Kivo"
        return 0
    fi
    echo "wayland: sway's toplevels:"
    wl_views | sed 's/^/wayland>   /'
    sed 's/^/kivo> /' "$WL_SESSION_DIR/kivo.log"
    return 1
}
check "the welcome window is an xdg-toplevel io.kivo.Kivo" shown_as_kivo "Welcome to Kivo"
check "Settings opens at launch without a tray, as io.kivo.Kivo" shown_as_kivo "Kivo Settings"

no_tray_notice() {
    local _
    for _ in $(seq 1 100); do
        wl_texts "Kivo Settings" >"$WL_SESSION_DIR/settings.txt" 2>/dev/null &&
            grep -qF "This desktop shows no tray" "$WL_SESSION_DIR/settings.txt" && {
            echo "wayland: Settings says: $(grep -F -A1 'This desktop shows no tray' "$WL_SESSION_DIR/settings.txt" | tail -1 | cut -c1-100)…"
            return 0
        }
        sleep 0.1
    done
    echo "wayland: Settings shows no no-tray notice; its texts:"
    sed 's/^/wayland>   /' "$WL_SESSION_DIR/settings.txt" 2>/dev/null | head -20
    return 1
}
check "Settings shows the no-tray notice (no StatusNotifierWatcher)" no_tray_notice

about() { wl_as_user "$kivo" ctl open-about && shown_as_kivo "About Kivo"; }
check "kivo ctl open-about: About is an xdg-toplevel io.kivo.Kivo" about

ctl_works() {
    local volume
    wl_as_user "$kivo" ctl list >"$WL_SESSION_DIR/list.txt" || return 1
    grep -q '^volume ' "$WL_SESSION_DIR/list.txt" || return 1
    wl_as_user "$kivo" ctl set volume 0.25 || return 1
    volume="$(wl_as_user "$kivo" ctl get volume)" || return 1
    echo "wayland: kivo ctl list: $(wc -l <"$WL_SESSION_DIR/list.txt") settings; volume set to 0.25 reads back $volume"
    [ "$volume" = 0.25 ]
}
check "kivo ctl list, set and get" ctl_works

shots="$repo/build/screenshots/wayland"
mkdir -p "$shots"
if wl_screenshot "$shots/session.png"; then
    echo "wayland: screenshot: build/screenshots/wayland/session.png"
fi

# A panel that comes up after Kivo: its host gets Kivo's item and the notice has nothing left
# to say.
notice_gone() { # notice_gone: Settings no longer says that the desktop shows no tray
    for _ in $(seq 1 100); do
        wl_texts "Kivo Settings" >"$WL_SESSION_DIR/settings.txt" 2>/dev/null &&
            ! grep -qF "This desktop shows no tray" "$WL_SESSION_DIR/settings.txt" && return 0
        sleep 0.1
    done
    echo "wayland: Settings still says: $(grep -F 'This desktop shows no tray' "$WL_SESSION_DIR/settings.txt" | head -1)"
    return 1
}
tray_comes_up() {
    local items=""
    wl_user_command "$tray_host"
    "${WL_COMMAND[@]}" >"$WL_SESSION_DIR/host.out" 2>"$WL_SESSION_DIR/host.log" &
    host_pid=$!
    for _ in $(seq 1 100); do
        items="$(wl_as_user dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
            /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
            string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null | grep -c 'string "' || true)"
        [ "${items:-0}" -ge 1 ] && break
        sleep 0.1
    done
    echo "wayland: the late tray host holds ${items:-0} item(s); kivo logged: $(grep -a 'A tray appeared' "$WL_SESSION_DIR/kivo.log" | tr -d '\000')"
    [ "${items:-0}" -ge 1 ] && grep -aq 'A tray appeared (a StatusNotifierItem host)' "$WL_SESSION_DIR/kivo.log" && notice_gone
}
check "a tray host that comes up later gets Kivo's item, and the no-tray notice goes" tray_comes_up

ends() { # ends PID: the process ended with status 0 within 10 s
    for _ in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        echo "wayland: kivo still runs 10 s later"
        return 1
    fi
    local status=0
    wait "$1" || status=$?
    echo "wayland: kivo ended with status $status"
    [ "$status" -eq 0 ]
}
ctl_quit() { wl_as_user "$kivo" ctl quit && ends "$kivo_pid"; }
check "kivo ctl quit ends Kivo" ctl_quit
kivo_pid=""

# Again with no tray at all: the notice's own button is the way out.
kill "$host_pid" 2>/dev/null || true
wait "$host_pid" 2>/dev/null || true
host_pid=""
quit_from_notice() {
    wl_user_command "$kivo"
    "${WL_COMMAND[@]}" >"$WL_SESSION_DIR/kivo2.out" 2>"$WL_SESSION_DIR/kivo2.log" &
    kivo_pid=$!
    shown_as_kivo "Kivo Settings" >/dev/null || return 1
    no_tray_notice >/dev/null || return 1
    local pressed=no
    for _ in $(seq 1 50); do
        if wl_press "Kivo Settings" "Quit Kivo" 2>/dev/null; then pressed=yes; break; fi
        sleep 0.1
    done
    [ "$pressed" = yes ] || { echo "wayland: no Quit Kivo button to press in the notice"; return 1; }
    ends "$kivo_pid"
}
check "the no-tray notice's Quit Kivo ends Kivo" quit_from_notice
kivo_pid=""

if [ "$failed" -ne 0 ]; then
    printf 'wayland: failed step: %s\n' "${failed_steps[@]}" >&2
fi
echo "wayland: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
