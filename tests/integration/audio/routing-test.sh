#!/usr/bin/env bash
# Guards "sound only where the user wants it" in the real tray application: keys typed with
# XTest on a private Xvfb must sound on the sink Kivo is meant to play on and on no other, as
# recorded from both sinks' monitors, on a private sound server with two null sinks, one of them
# headphones (device.form_factor=headphone):
#   - following the system default, the sound moves when the default changes;
#   - "only play on headphones" is quiet on the plain sink (kivo ctl status says why) and plays
#     once the chosen device is the headphones;
#   - the chosen device unloaded: the default plays, one line says so; loaded again: it is found
#     again and plays;
#   - "only play on speakers" is quiet on headphones;
#   - a device on the Bluetooth bus: the tray tells once of its own delay, and the settings file
#     keeps that it did.
# Each move is awaited on kivo's "Sound plays on" line, not a fixed time.
# Usage: routing-test.sh pulseaudio|pipewire   (pulseaudio: Kivo on libpulse; pipewire: PipeWire
# with WirePlumber and pipewire-pulse, Kivo on its native output). Needs the release build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
server="${1:-pulseaudio}"
export KIVO_SOUND_SERVER="$server"
# shellcheck source=../../../bench/tray-session.sh
source "$repo/bench/tray-session.sh"

passed=0
failed=0
check() { # check NAME COMMAND...
    local name="$1"
    shift
    if "$@"; then
        echo "routing: ok   $name"
        passed=$((passed + 1))
    else
        echo "routing: FAIL $name"
        failed=$((failed + 1))
    fi
}

tray_setup
trap tray_cleanup EXIT
work="$KIVO_PULSE_DIR"
main=kivo_null # the default sink both session scripts make
phones=kivo_phones
load_phones() { # the headphones: a null sink whose form factor says so
    pactl load-module module-null-sink sink_name="$phones" rate=48000 channels=2 \
        "sink_properties='device.form_factor=headphone device.description=Phones'" \
        >"$work/phones.module"
}
unload_phones() { pactl unload-module "$(cat "$work/phones.module")"; }
load_phones
pactl set-default-sink "$main"

tray_start_kivo
tray_wait_line "Touchpad gesture detector started" 20 # listening: typing sounds from here on
tray_wait_line "Sound plays on" 10
# The output under test: libpulse on PulseAudio, the native stream on PipeWire (whose data
# thread is the one named kivo-audio-rt).
output_thread=kivo-pulse
[ "$server" = pipewire ] && output_thread=kivo-audio-rt
check "kivo plays through its $output_thread output" tray_wait_line "Audio thread $output_thread" 5

peak() { # peak FILE: the largest absolute sample of a raw stereo float recording
    sox -t raw -r 48000 -e float -b 32 -c 2 "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}
# typed SINK...: records every sink's monitor while XTest types three keys; prints each peak.
typed() {
    local name pids=()
    for name in "$@"; do
        timeout 2 parec --device="$name.monitor" --format=float32le --channels=2 --rate=48000 \
            --raw --latency-msec=10 >"$work/$name.raw" 2>/dev/null &
        pids+=($!)
    done
    sleep 0.4
    local key
    for key in a s d; do
        xdotool key "$key"
        sleep 0.25
    done
    local pid
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    for name in "$@"; do
        echo "$name $(peak "$work/$name.raw")"
    done
}
# heard_on SINK OTHER: the keys sound on SINK (peak above 0.01) and not on OTHER (exact silence
# but for rounding: below 0.001).
heard_on() {
    local peaks on off
    peaks="$(typed "$1" "$2")"
    on="$(awk -v s="$1" '$1 == s { print $2 }' <<<"$peaks")"
    off="$(awk -v s="$2" '$1 == s { print $2 }' <<<"$peaks")"
    echo "routing: peak on $1: ${on:-none}, on $2: ${off:-none}"
    awk -v a="${on:-0}" -v b="${off:-1}" 'BEGIN { exit !(a > 0.01 && b < 0.001) }'
}
# quiet_on SINK...: the keys sound on none of them.
quiet_on() {
    local peaks
    peaks="$(typed "$@")"
    echo "routing: peaks: $(tr '\n' ' ' <<<"$peaks")"
    awk '{ if ($2 == "" || $2 >= 0.001) bad = 1 } END { exit bad }' <<<"$peaks"
}
ctl() { "$kivo" ctl "$@"; }
# status_is TEXT: kivo ctl status prints exactly TEXT (one line per reason; "" when not quiet).
status_is() {
    local got
    got="$(ctl status)"
    echo "routing: kivo ctl status: '${got}'"
    [ "$got" = "$1" ]
}
logged_since() { # logged_since LINE TEXT: kivo logged TEXT after its first LINE lines
    local i
    for i in $(seq 1 300); do
        tail -n +"$(($1 + 1))" "$KIVO_LOG" | grep -F -- "$2" >/dev/null && return 0
        sleep 0.01
    done
    echo "routing: kivo never logged '$2'"
    tail -n +"$(($1 + 1))" "$KIVO_LOG" | sed 's/^/kivo> /'
    return 1
}
lines() { wc -l <"$KIVO_LOG"; }
settle() { sleep 0.5; } # the server's events reach kivo and the stream moves
# moved_to SINK: waits (up to 5 s) until kivo's last "Sound plays on" line names SINK, which it
# logs once the server reports its stream on that sink; a loaded machine may take longer than
# settle for the move.
moved_to() {
    local i
    for i in $(seq 1 500); do
        grep -F 'Sound plays on' "$KIVO_LOG" | tail -n 1 | grep -F -- "($1," >/dev/null && {
            sleep 0.2
            return 0
        }
        sleep 0.01
    done
    echo "routing: kivo never said it plays on $1"
    return 1
}

check "following the default: the keys sound on the default sink only" heard_on "$main" "$phones"

from="$(lines)"
pactl set-default-sink "$phones"
moved_to "$phones" || true
check "the default changed while following it: the sound moved to the new default" \
    heard_on "$phones" "$main"
check "… and kivo said where it plays" logged_since "$from" "Sound plays on \"Phones\" ($phones, headphones"
pactl set-default-sink "$main"
moved_to "$main" || true

ctl set outputOnly headphones
settle
check "only on headphones, playing on the plain sink: quiet everywhere" quiet_on "$main" "$phones"
check "… and kivo ctl status says why" status_is "Quiet — not on headphones"

ctl set outputDevice "$phones"
moved_to "$phones" || true
check "the headphones chosen: they sound, the default does not" heard_on "$phones" "$main"
check "… and nothing is quiet" status_is ""

from="$(lines)"
unload_phones
settle
check "the chosen device unloaded: one line says the default plays until it is back" \
    logged_since "$from" "Output device \"$phones\" is not connected — playing on the system default until it is back."
check "… only on headphones: quiet on the default" quiet_on "$main"
ctl set outputOnly any
moved_to "$main" || true
typed "$main" >"$work/away.peaks"
check "… on any output: the default sounds while the chosen device is away" \
    awk '{ exit !($2 > 0.01) }' "$work/away.peaks"

from="$(lines)"
load_phones
moved_to "$phones" || true
check "loaded again: the chosen device is found again" \
    logged_since "$from" "Output device \"$phones\" is back — playing on it again."
check "… and the sound is back on it, not on the default" heard_on "$phones" "$main"

ctl set outputOnly speakers
settle
check "only on speakers, playing on headphones: quiet everywhere" quiet_on "$phones" "$main"
check "… and kivo ctl status says why" status_is "Quiet — not on speakers"

# Back to following the default after a device was chosen: the stream leaves the chosen device
# and follows the default again when it changes.
ctl set outputOnly any
ctl set outputDevice ""
moved_to "$main" || true
check "the default followed again: the sound leaves the chosen device" heard_on "$main" "$phones"
pactl set-default-sink "$phones"
moved_to "$phones" || true
check "… and moves with the default when it changes" heard_on "$phones" "$main"

# A Bluetooth device (a null sink on the Bluetooth bus): the tray says once that it adds a
# delay of its own, and the settings file keeps that it was said.
pactl load-module module-null-sink sink_name=kivo_bt rate=48000 channels=2 \
    "sink_properties='device.bus=bluetooth device.description=Earbuds'" >/dev/null
from="$(lines)"
ctl set outputDevice kivo_bt
check "a Bluetooth device chosen: kivo says where it plays" \
    logged_since "$from" 'Sound plays on "Earbuds" (kivo_bt, unknown, Bluetooth).'
check "… and tells the user once" \
    logged_since "$from" 'Bluetooth output "kivo_bt": its own delay comes on top of every sound; told the user once.'
kept() { # kept LINE: the settings file holds LINE within 2 s
    local i
    for i in $(seq 1 200); do
        grep -qxF -- "$1" "$XDG_CONFIG_HOME/Kivo/Kivo.conf" 2>/dev/null && return 0
        sleep 0.01
    done
    return 1
}
check "… which the settings file keeps" kept "didShowBluetoothNotice=true"

grep -E 'Sound plays on|Output device|could not move|Audio output changed' "$KIVO_LOG" |
    sed 's/^/kivo> /'
echo "routing ($server): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
