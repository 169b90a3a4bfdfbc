#!/usr/bin/env bash
# Kivo in a real panel, as in a user's XFCE session: Xvfb, a session bus, openbox and
# xfce4-panel with its systray plugin (which hosts StatusNotifierItems), PulseAudio with a null
# sink. Checks what a user sees: Kivo's icon appears in the panel (found in a screenshot by the
# pixels that changed when Kivo started), a right click on it opens Kivo's menu (a window of the
# panel's, found in the next screenshot), and `kivo ctl mute` dims the icon in the panel, as the
# menu's switches do. Screenshots are kept in build/screenshots/desktop/.
# Needs the release build. Prints "panel: N passed, N failed"; exits non-zero when a step
# failed, naming it. KIVO_XFAIL='TEXT|TEXT' marks the steps whose names contain TEXT as known
# failures: printed as XFAIL and not counted; such a step that passes counts as a failure (XPASS),
# so the mark is taken out once the fault is fixed.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
kivo="$repo/build/release/bin/kivo"
[ -x "$kivo" ] || { echo "panel: needs the release build (scripts/build.sh release)" >&2; exit 1; }
for tool in xfce4-panel openbox import convert xdotool; do
    command -v "$tool" >/dev/null || { echo "panel: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# shellcheck source=../audio/pulse-server.sh
source "$repo/tests/integration/audio/pulse-server.sh"

passed=0
failed=0
failed_steps=()
check() { # check NAME COMMAND...
    local name="$1" status=0
    shift
    "$@" || status=$?
    if [ -n "${KIVO_XFAIL:-}" ] && [[ "$name" =~ $KIVO_XFAIL ]]; then
        if [ "$status" -ne 0 ]; then
            echo "panel: XFAIL $name (a known fault; not counted)"
            return 0
        fi
        echo "panel: XPASS $name (fixed: take it out of KIVO_XFAIL)"
        status=1
    fi
    if [ "$status" -eq 0 ]; then
        echo "panel: ok   $name"
        passed=$((passed + 1))
    else
        echo "panel: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

pulse_setup
work="$KIVO_PULSE_DIR"
pids=()
kivo_pid=""
cleanup() {
    local pid
    for pid in $kivo_pid "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $kivo_pid "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pulse_cleanup
}
trap cleanup EXIT
pulse_start
shots="$repo/build/screenshots/desktop"
rm -rf "$shots"
mkdir -p "$shots"

# The user's XFCE panel: one panel along the top, 32 px high, holding the system tray.
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.025; done
export DISPLAY=":$(head -1 "$work/display")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.025; done
export XDG_CURRENT_DESKTOP=XFCE
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
xfce4-panel >"$work/panel.log" 2>&1 &
pids+=($!)

watcher_up() {
    local reply
    reply="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null)" || return 1
    [[ "$reply" == *"boolean true"* ]]
}
panel_up() {
    local tree
    for _ in $(seq 1 400); do
        tree="$(xwininfo -root -tree 2>/dev/null)" || true
        watcher_up && [[ "$tree" == *'"xfce4-panel": ("xfce4-panel"'* ]] && return 0
        sleep 0.025
    done
    sed 's/^/xfce4-panel> /' "$work/panel.log"
    return 1
}
check "xfce4-panel runs with its tray (a StatusNotifierWatcher)" panel_up
sleep 1 # the panel's first drawing
import -window root "$shots/1-panel-before-kivo.png"

"$kivo" >"$work/kivo.out" 2>"$work/kivo.log" &
kivo_pid=$!

# The icon: the box of pixels in the panel's strip that changed when Kivo started.
icon_box=""
strip() { convert "$1" -crop 1024x33+0+0 +repage "$2"; }
icon_appears() {
    local box
    strip "$shots/1-panel-before-kivo.png" "$work/strip-before.png"
    for _ in $(seq 1 100); do
        sleep 0.1
        import -window root "$work/now.png"
        strip "$work/now.png" "$work/strip-now.png"
        box="$(convert "$work/strip-before.png" "$work/strip-now.png" -compose difference -composite \
            -colorspace gray -threshold 8% -format '%@' info: 2>/dev/null)"
        # An icon-sized box (a panel of 32 px shows it at 16 to 32 px), not the whole strip.
        if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
            [ "${BASH_REMATCH[1]}" -ge 8 ] && [ "${BASH_REMATCH[1]}" -le 40 ] &&
            [ "${BASH_REMATCH[2]}" -ge 8 ] && [ "${BASH_REMATCH[2]}" -le 33 ]; then
            sleep 0.5
            import -window root "$shots/2-panel-with-kivo.png"
            icon_box="$box"
            echo "panel: Kivo's icon drawn at ${box} in the panel"
            return 0
        fi
    done
    echo "panel: no icon-sized change in the panel (last: ${box:-none})"
    sed 's/^/kivo> /' "$work/kivo.log"
    return 1
}
check "Kivo's icon appears in the panel" icon_appears

# The darkest pixel of the icon (the panel's background is light): 0 black … 1 white.
icon_ink() { convert "$1" -crop "$icon_box" +repage -colorspace gray -format '%[fx:minima]' info:; }
centre() {
    [[ "$icon_box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
    echo "$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))"
}
menu_opens() {
    [ -n "$icon_box" ] || return 1
    local x y box
    read -r x y < <(centre)
    xdotool mousemove "$x" "$y" click 3
    for _ in $(seq 1 50); do
        sleep 0.1
        import -window root "$work/now.png"
        # The menu: something drawn below the panel, where the screen was empty.
        box="$(convert "$work/now.png" -crop 1024x735+0+33 +repage -colorspace gray -threshold 20% \
            -format '%@' info: 2>/dev/null)"
        if [[ "$box" =~ ^([0-9]+)x([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -ge 100 ] && [ "${BASH_REMATCH[2]}" -ge 100 ]; then
            sleep 0.3
            import -window root "$shots/3-menu-open.png"
            echo "panel: a ${box} menu opened under the icon"
            xdotool key Escape
            xdotool mousemove 600 500
            sleep 0.3
            return 0
        fi
    done
    return 1
}
check "a right click on the icon opens Kivo's menu" menu_opens

dims() { # dims: after `kivo ctl mute` the icon's ink fades (as when the menu switches both off)
    [ -n "$icon_box" ] || return 1
    local before after
    import -window root "$work/unmuted.png"
    before="$(icon_ink "$work/unmuted.png")"
    "$kivo" ctl mute || return 1
    for _ in $(seq 1 20); do
        sleep 0.1
        import -window root "$work/muted.png"
        after="$(icon_ink "$work/muted.png")"
        if awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a > 0.2) }'; then break; fi
    done
    cp "$work/muted.png" "$shots/4-muted-from-ctl.png"
    echo "panel: the icon's darkest pixel: $before unmuted, $after after kivo ctl mute"
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a > 0.2) }'
}
check "kivo ctl mute dims the icon in the panel" dims

"$kivo" ctl unmute >/dev/null 2>&1 || true
if [ "$failed" -ne 0 ]; then
    printf 'panel: failed step: %s\n' "${failed_steps[@]}" >&2
fi
echo "panel: screenshots in build/screenshots/desktop/"
echo "panel: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
