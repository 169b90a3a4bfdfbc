#!/usr/bin/env bash
# Kivo on a Wayland session with no tray: sway on its headless backend, QT_QPA_PLATFORM=wayland,
# a session bus with no StatusNotifierWatcher (tests/integration/desktop/wayland-session.sh).
# Checks, as the compositor and a screen reader see it: the windows Kivo opens at launch (the
# welcome window, since no input device is readable, and Settings, since there is no tray) and
# About from `kivo ctl` are xdg-toplevels with the app id io.kivo.Kivo (read back from sway's
# tree); Settings shows the no-tray notice; `kivo ctl` reads and changes settings. A screenshot
# of the output goes to build/screenshots/wayland/. Input on Wayland comes from the devices
# (the evdev suites' stand-ins cover it); none is readable here.
# Needs the release build. Prints "wayland: N passed, N failed"; exits non-zero when a step
# failed, naming it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kivo="$repo/build/release/bin/kivo"
[ -x "$kivo" ] || { echo "wayland: needs the release build (scripts/build.sh release)" >&2; exit 1; }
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
cleanup() {
    if [ -n "$kivo_pid" ]; then kill "$kivo_pid" 2>/dev/null || true; wait "$kivo_pid" 2>/dev/null || true; fi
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
check "Settings opens at launch without a tray, as io.kivo.Kivo" shown_as_kivo "Kivo"

no_tray_notice() {
    local _
    for _ in $(seq 1 100); do
        wl_texts "Kivo" >"$WL_SESSION_DIR/settings.txt" 2>/dev/null &&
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

if [ "$failed" -ne 0 ]; then
    printf 'wayland: failed step: %s\n' "${failed_steps[@]}" >&2
fi
echo "wayland: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
