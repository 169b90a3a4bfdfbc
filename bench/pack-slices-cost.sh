#!/usr/bin/env bash
# What a single-file pack with many overlapping slices costs: a generated pack of 84 KB (one
# 7 s sound, 8 kHz 8-bit mono, and 1024 slices of 5 s each, starting 0 to 1997 ms), checked with
# `kivo pack check`, then selected in `kivo replay --render` of a one-key trace (the replay loads
# the selected pack before its first event, as the tray's loader does). Prints each command's
# wall time, CPU time and peak resident memory (GNU time). KIVO_EXECUTABLE picks another
# build's kivo. Usage: bench/pack-slices-cost.sh   (release preset built)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kivo="${KIVO_EXECUTABLE:-$here/build/release/bin/kivo}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work"
python3 - "$work/slices" <<'PY'
import json, os, sys, wave
folder = sys.argv[1]
os.makedirs(folder)
with wave.open(os.path.join(folder, 'sound.wav'), 'wb') as w:
    w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
    w.writeframes(bytes(160 if i % 80 < 40 else 96 for i in range(7 * 8000)))
json.dump({'id': 'slices', 'key_define_type': 'single', 'sound': 'sound.wav',
           'defines': {str(key): [(key - 1) * 1953 // 1000, 5000] for key in range(1, 1025)}},
          open(os.path.join(folder, 'config.json'), 'w'))
PY
echo "pack: $(du -sk "$work/slices" | cut -f1) KB on disk"
measure() {
    local label="$1"; shift
    /usr/bin/time -f "$label: %e s wall, %U s user + %S s system, peak RSS %M kB, exit %x" "$@" \
        >/dev/null 2>"$work/time.txt" || true
    tail -1 "$work/time.txt"
}
measure "kivo pack check" "$kivo" pack check "$work/slices"
"$kivo" pack import "$work/slices" >/dev/null
printf '{"t":0.000,"kind":"keyDown","keyCode":0,"repeat":false}\n' >"$work/key.jsonl" # trace version 1: every Kivo reads it
printf '[General]\ntypingPack=slices\n' >"$work/settings.conf"
measure "kivo replay --render with the pack selected" "$kivo" replay "$work/key.jsonl" \
    --render "$work/out.wav" --settings "$work/settings.conf"
