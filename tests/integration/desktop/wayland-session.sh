#!/usr/bin/env bash
# Sourced by scripts/wayland-test.sh and scripts/polkit-test.sh: a private Wayland session as a
# user meets it, with no panel: sway on its headless backend (pixman, no input devices), a
# session bus with the accessibility bus behind it, all run as one ordinary user under a fresh
# directory. Sway refuses to run as root, so as root the session runs as WL_SESSION_UID (default
# nobody); an ordinary user runs it as themself. Every process is stopped by its PID.
#
#   wl_session_setup     makes WL_SESSION_DIR (owned by the session's user)
#   wl_session_start     starts sway and the bus; exports WAYLAND_DISPLAY, SWAYSOCK, the bus
#   wl_as_user CMD...    runs CMD as the session's user, in the session's environment
#   wl_user_command CMD...  sets WL_COMMAND to that command line, to start it in the background
#   wl_views             "APP_ID<TAB>TITLE" of every toplevel sway shows, read from its tree
#   wl_wait_view APP_ID TITLE [SECONDS]   until sway shows that toplevel (default 10 s)
#   wl_texts TITLE       what a screen reader is told of Kivo's window TITLE, one text a line
#   wl_press TITLE NAME  performs the action of the control NAME in that window (AT-SPI)
#   wl_screenshot FILE   the whole output as a PNG (grim)
#   wl_session_cleanup   stops everything and removes the directory
wl_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

wl_session_setup() {
    WL_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kivo-wayland.XXXXXX")"
    if [ "$(id -u)" -eq 0 ]; then
        WL_SESSION_UID="${WL_SESSION_UID:-65534}"
        WL_SESSION_GID="${WL_SESSION_GID:-$(id -g "$WL_SESSION_UID" 2>/dev/null || echo 65534)}"
    else
        WL_SESSION_UID="$(id -u)"
        WL_SESSION_GID="$(id -g)"
    fi
    mkdir -p "$WL_SESSION_DIR/runtime" "$WL_SESSION_DIR/home"
    chmod 755 "$WL_SESSION_DIR"
    chmod 700 "$WL_SESSION_DIR/runtime"
    printf 'output HEADLESS-1 resolution 1280x800\n' >"$WL_SESSION_DIR/sway.conf"
    chown -R "$WL_SESSION_UID:$WL_SESSION_GID" "$WL_SESSION_DIR"
    WL_SESSION_PIDS=()
}

# Sets WL_COMMAND to the command line that runs "$@" as the session's user, in the session's
# environment. Started in the background as "${WL_COMMAND[@]}" &, $! is that process itself.
wl_user_command() {
    local env=(env -i PATH=/usr/bin:/bin HOME="$WL_SESSION_DIR/home" LANG=C.UTF-8
               XDG_RUNTIME_DIR="$WL_SESSION_DIR/runtime" XDG_SESSION_TYPE=wayland
               DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}"
               QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 BROWSER=true)
    # Sway itself must get neither: it would bind that socket or nest in that display.
    [ -n "${WAYLAND_DISPLAY:-}" ] && env+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
    [ -n "${SWAYSOCK:-}" ] && env+=(SWAYSOCK="$SWAYSOCK")
    env+=(${WL_EXTRA_ENV[@]+"${WL_EXTRA_ENV[@]}"})
    if [ "$(id -u)" -eq 0 ] && [ "$WL_SESSION_UID" -ne 0 ]; then
        WL_COMMAND=(setpriv --reuid="$WL_SESSION_UID" --regid="$WL_SESSION_GID" --clear-groups --
                    "${env[@]}" "$@")
    else
        WL_COMMAND=("${env[@]}" "$@")
    fi
}

# Runs "$@" as the session's user and waits for it.
wl_as_user() {
    wl_user_command "$@"
    "${WL_COMMAND[@]}"
}

wl_session_start() {
    local i
    unset WAYLAND_DISPLAY SWAYSOCK
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$WL_SESSION_DIR/runtime/bus"
    wl_user_command dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    "${WL_COMMAND[@]}" >"$WL_SESSION_DIR/dbus.log" 2>&1 &
    WL_SESSION_PIDS+=($!)
    WL_EXTRA_ENV=(WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
    wl_user_command sway -c "$WL_SESSION_DIR/sway.conf"
    "${WL_COMMAND[@]}" >"$WL_SESSION_DIR/sway.log" 2>&1 &
    WL_SESSION_PIDS+=($!)
    WL_EXTRA_ENV=()
    local display socket
    for i in $(seq 1 400); do
        display="$(find "$WL_SESSION_DIR/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)"
        socket="$(find "$WL_SESSION_DIR/runtime" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -1)"
        if [ -n "$display" ] && [ -n "$socket" ] && [ -S "$WL_SESSION_DIR/runtime/bus" ] &&
            SWAYSOCK="$socket" wl_as_user swaymsg -t get_version >/dev/null 2>&1; then
            export WAYLAND_DISPLAY="$display" SWAYSOCK="$socket"
            return 0
        fi
        sleep 0.025
    done
    echo "wayland-session: sway did not come up" >&2
    cat "$WL_SESSION_DIR/sway.log" >&2
    return 1
}

wl_views() {
    wl_as_user swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print("%s\t%s" % (node.get("app_id") or "", node.get("name") or ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

wl_wait_view() {
    for _ in $(seq 1 $((${3:-10} * 20))); do
        wl_views | grep -xF "$1	$2" >/dev/null && return 0
        sleep 0.05
    done
    return 1
}

wl_texts() {
    wl_as_user /usr/bin/python3 "$wl_here/atspi.py" texts Kivo "$1"
}

wl_press() {
    wl_as_user /usr/bin/python3 "$wl_here/atspi.py" press Kivo "$1" "$2"
}

wl_screenshot() {
    wl_as_user grim "$WL_SESSION_DIR/shot.png" && cp "$WL_SESSION_DIR/shot.png" "$1"
}

wl_session_cleanup() {
    local pid
    for pid in "${WL_SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${WL_SESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    WL_SESSION_PIDS=()
    if [ -n "${WL_SESSION_DIR:-}" ] && [ -d "$WL_SESSION_DIR" ]; then
        rm -rf "$WL_SESSION_DIR"
    fi
}
