#!/usr/bin/env bash
# Resident memory of the real tray app while the typing pack is switched back and forth: two
# generated packs are imported with `kivo pack import` (a multi pack of 40 files of 0.3 s,
# 44.1 kHz stereo, and a single pack of one 30 s sprite with 88 slices of 150 ms), then
# `kivo ctl set typingPack` alternates between them SWITCHES times, each switch waiting for its
# "Sound pack ... ready" line. Prints VmRSS before any switch, after switches 1, 2, 6, 20, 50
# and the last, and 30 s after the last switch. Kivo keeps the selected pack and the one
# before it, so each pack is decoded once, by switch 2 (the single pack's 30 s hold 5.6 MB at
# 48 kHz mono float); the goal: from switch 2 on, RSS stays within 5 MB (5120 kB) of switch 2. Runs on the PulseAudio tray session (bench/tray-session.sh; with
# KIVO_SOUND_SERVER=pipewire on PipeWire). KIVO_EXECUTABLE picks another build's kivo.
# Usage: bench/pack-switch-memory.sh [SWITCHES]   (default 100; release preset built)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tray-session.sh"
switches="${1:-100}"
tray_setup
trap tray_cleanup EXIT
export XDG_DATA_HOME="$KIVO_PULSE_DIR/home/.local/share"
packs="$KIVO_PULSE_DIR/packs"
python3 - "$packs" <<'PY'
import json, math, os, struct, sys, wave
root = sys.argv[1]
def wav(path, seconds, rate, channels, hz):
    frames = int(seconds * rate)
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b''.join(struct.pack('<h', int(6000 * math.sin(i * hz / rate)
                                                   * math.exp(-8.0 * (i % rate) / rate)))
                               * channels for i in range(frames)))
multi = os.path.join(root, 'bench-multi'); os.makedirs(multi)
for i in range(40):
    wav(os.path.join(multi, 'k%02d.wav' % i), 0.3, 44100, 2, 2000 + 50 * i)
json.dump({'id': 'bench-multi', 'key_define_type': 'multi', 'sound': 'k00.wav',
           'defines': {str(code): 'k%02d.wav' % (code % 40) for code in range(1, 89)}},
          open(os.path.join(multi, 'config.json'), 'w'))
single = os.path.join(root, 'bench-single'); os.makedirs(single)
wav(os.path.join(single, 'sound.wav'), 30.0, 48000, 1, 3000)
json.dump({'id': 'bench-single', 'key_define_type': 'single', 'sound': 'sound.wav',
           'defines': {str(code): [code * 300, 150] for code in range(1, 89)}},
          open(os.path.join(single, 'config.json'), 'w'))
PY
"$kivo" pack import "$packs/bench-multi" >/dev/null
"$kivo" pack import "$packs/bench-single" >/dev/null
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$KIVO_PID/status"; }
# The anonymous part (heap, stacks): what the process itself allocates. VmRSS also counts the
# shared libraries' pages, which the system drops and reads again under memory pressure.
anon() { awk '/^RssAnon:/ {print $2}' "/proc/$KIVO_PID/status"; }
tray_start_kivo
tray_wait_line "gesture" 20
sleep 2
echo "before any switch: VmRSS $(rss) kB (RssAnon $(anon) kB)"
first=0
largest=0
for i in $(seq 1 "$switches"); do
    if [ $((i % 2)) -eq 1 ]; then id=bench-multi; else id=bench-single; fi
    "$kivo" ctl set typingPack "$id" >/dev/null
    want=$(( (i + 1) / 2 ))
    [ "$id" = bench-single ] && want=$(( i / 2 ))
    for _ in $(seq 1 3000); do
        [ "$(grep -c "Sound pack \"$id\" ready" "$KIVO_LOG" || true)" -ge "$want" ] && break
        sleep 0.01
    done
    sleep 0.2
    now="$(rss)"
    if [ "$i" -le 2 ]; then first="$now"; elif [ "$now" -gt "$largest" ]; then largest="$now"; fi
    case "$i" in 1|2|6|20|50|"$switches") echo "after switch $i ($id): VmRSS $now kB (RssAnon $(anon) kB)";; esac
done
sleep 30
after="$(rss)"
echo "30 s after the last switch: VmRSS $after kB (RssAnon $(anon) kB)"
[ "$after" -gt "$largest" ] && largest="$after"
[ "$largest" -eq 0 ] && largest="$first"
echo "largest after switch 2: $largest kB, $((largest - first)) kB above switch 2 (goal: at most 5120 kB)"
echo "pack loads logged: $(grep -c 'Sound pack .* ready' "$KIVO_LOG"); threads: $(ls "/proc/$KIVO_PID/task" | wc -l)"
