#!/usr/bin/env bash
# Kivo in a real panel, as in a user's XFCE session: Xvfb, a session bus, openbox and
# xfce4-panel with its systray plugin (which hosts StatusNotifierItems), PulseAudio with a null
# sink. Checks what a user sees: Kivo's icon appears in the panel (found in a screenshot by the
# pixels that changed when Kivo started), a right click on it opens Kivo's menu (a window of the
# panel's, found in the next screenshot), and `kivo ctl mute` dims the icon in the panel, as the
# menu's switches do. The windows as openbox manages them: Settings and About are fixed in size
# (WM_NORMAL_HINTS minimum = maximum) and offer no maximise (_NET_WM_ALLOWED_ACTIONS). And as a
# screen reader meets Kivo (its accessibility on, read over AT-SPI on the session's accessibility
# bus): the Settings window's "Interaction sounds" switch, toggled through its AT-SPI action,
# changes the setting Kivo holds and the one its settings file stores.
# Screenshots are kept in build/screenshots/desktop/.
# Needs the release build. Prints "panel: N passed, N failed"; exits non-zero when a step
# failed, naming it. KIVO_XFAIL='TEXT|TEXT' marks the steps whose names contain TEXT as known
# failures: printed as XFAIL and not counted; such a step that passes counts as a failure (XPASS),
# so the mark is taken out once the fault is fixed.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
kivo="$repo/build/release/bin/kivo"
[ -x "$kivo" ] || { echo "panel: needs the release build (scripts/build.sh release)" >&2; exit 1; }
for tool in xfce4-panel openbox import convert xdotool xprop; do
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

# As with a screen reader running: Qt exports its accessibility tree over AT-SPI (the session
# bus starts the accessibility bus and its registry on the first request).
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$kivo" >"$work/kivo.out" 2>"$work/kivo.log" &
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

# The X window titled TITLE once it shows (within 10 s).
shown_window() {
    local id
    for _ in $(seq 1 100); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
fixed_window() { # fixed_window TITLE SHOT ACTION: `kivo ctl ACTION` shows it, fixed, no maximise
    local title="$1" id actions hints min max
    "$kivo" ctl "$3" >/dev/null || return 1
    id="$(shown_window "$title")" || { echo "panel: no window titled \"$title\""; return 1; }
    sleep 0.5 # openbox has decorated it
    import -window root "$shots/$2"
    actions="$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)"
    hints="$(xprop -id "$id" WM_NORMAL_HINTS)"
    min="$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")"
    max="$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")"
    echo "panel: \"$title\": minimum ${min:-none}, maximum ${max:-none}; ${actions#*= }"
    [[ "$actions" == *_NET_WM_ACTION_CLOSE* ]] && [[ "$actions" != *MAXIMIZE* ]] &&
        [ -n "$min" ] && [ "$min" = "$max" ] || return 1
    # Openbox still draws its maximise button in the title bar (its theme's layout, whatever
    # the window allows); a click on it, and a double click on the title, must leave the size.
    local x y width before after
    geometry() { xwininfo -id "$id" | sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' '; }
    before="$(geometry)"
    read -r x y width _ <<<"$before"
    xdotool mousemove "$((x + width + 1 - 27))" "$((y - 10))" click 1
    sleep 0.3
    xdotool mousemove "$((x + width / 2))" "$((y - 10))" click --repeat 2 --delay 80 1
    sleep 0.5
    after="$(geometry)"
    import -window root "$shots/${2%.png}-after-maximise-click.png"
    echo "panel: \"$title\" (x y width height) before the maximise click: $before; after: $after"
    [ "$before" = "$after" ] && [[ "$(xprop -id "$id" _NET_WM_STATE)" != *MAXIMIZED* ]]
}
check "Settings is fixed in size and openbox offers no maximise" \
    fixed_window "Kivo Settings" 5-settings.png open-settings
check "About is fixed in size and openbox offers no maximise" \
    fixed_window "About Kivo" 6-about.png open-about

atspi() { /usr/bin/python3 "$repo/tests/integration/desktop/atspi.py" "$@"; }
stored_master() { sed -n 's/^masterEnabled=//p' "$XDG_CONFIG_HOME/Kivo/Kivo.conf" 2>/dev/null; }
toggled_over_atspi() {
    local before after="" pressed=no
    before="$("$kivo" ctl get masterEnabled)" || return 1
    "$kivo" ctl open-settings >/dev/null || return 1
    for _ in $(seq 1 50); do
        if atspi press Kivo "Kivo Settings" "Interaction sounds" Toggle 2>/dev/null; then
            pressed=yes
            break
        fi
        sleep 0.2
    done
    if [ "$pressed" != yes ]; then
        echo "panel: no \"Interaction sounds\" switch with a Toggle action over AT-SPI; the window holds:"
        atspi texts Kivo "Kivo Settings" 2>&1 | head -20 | sed 's/^/panel>   /'
        return 1
    fi
    for _ in $(seq 1 30); do
        after="$("$kivo" ctl get masterEnabled)" || return 1
        [ "$after" != "$before" ] && [ "$(stored_master)" = "$after" ] && break
        sleep 0.1
    done
    echo "panel: masterEnabled $before -> $after after the switch's AT-SPI Toggle; stored: $(stored_master)"
    [ "$after" != "$before" ] && [ "$(stored_master)" = "$after" ]
}
check "a switch toggled over AT-SPI changes the stored setting" toggled_over_atspi
"$kivo" ctl set masterEnabled true >/dev/null 2>&1 || true

if [ "$failed" -ne 0 ]; then
    printf 'panel: failed step: %s\n' "${failed_steps[@]}" >&2
fi
echo "panel: screenshots in build/screenshots/desktop/"
echo "panel: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
