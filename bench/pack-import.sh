#!/usr/bin/env bash
# Cost of importing a large keyboard sound pack with the real `kivo pack import`: wall time and
# peak resident memory (the child's ru_maxrss), median of RUNS imports into a private
# XDG_DATA_HOME. Two generated packs: a 50 MB multi pack of 100 WAV files of 0.5 MB each, and
# a single pack whose one sprite is 30 MB (a single pack cannot reach 50 MB: one file may hold
# at most 32 MiB) with 88 slices. Import copies, decodes every file once and checks the slices.
# Usage: bench/pack-import.sh [RUNS]   (default 5; release preset built)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs="${1:-5}"
kivo="$PWD/build/release/bin/kivo"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import json, os, struct, sys, wave, math
work = sys.argv[1]
def wav(path, seconds, rate=48000):
    frames = int(seconds * rate)
    tone = b''.join(struct.pack('<h', int(8000 * math.sin(i * 0.05))) for i in range(4800))
    data = (tone * (frames // 4800 + 1))[: frames * 2]
    with wave.open(path, 'wb') as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate); w.writeframes(data)
multi = os.path.join(work, 'multi'); os.makedirs(multi)
defines = {}
for i in range(100):
    wav(os.path.join(multi, 'k%03d.wav' % i), 0.5e6 / 96000)  # 0.5 MB each
    defines[str(1 + i % 88 if i < 88 else 57416 + i)] = 'k%03d.wav' % i
json.dump({'id': 'big-multi', 'key_define_type': 'multi', 'sound': 'k000.wav', 'defines': defines},
          open(os.path.join(multi, 'config.json'), 'w'))
single = os.path.join(work, 'single'); os.makedirs(single)
wav(os.path.join(single, 'sound.wav'), 30e6 / 96000)  # 30 MB, 312 s
defines = {str(1 + i): [i * 3000.0, 120.0] for i in range(88)}
json.dump({'id': 'big-single', 'key_define_type': 'single', 'sound': 'sound.wav', 'defines': defines},
          open(os.path.join(single, 'config.json'), 'w'))
PY

for pack in multi single; do
    size=$(du -sm "$work/$pack" | cut -f1)
    python3 - "$kivo" "$work" "$pack" "$runs" "$size" <<'PY'
import os, resource, statistics, subprocess, sys, time
kivo, work, pack, runs, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
times, peaks = [], []
for run in range(runs):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, 'data%d-%s' % (run, pack)))
    start = time.monotonic()
    # A fresh child per import; ru_maxrss of RUSAGE_CHILDREN is the largest child so far, so
    # each import runs in its own python child.
    out = subprocess.run([sys.executable, '-c',
        'import resource,subprocess,sys;subprocess.run(sys.argv[1:],check=True,stdout=subprocess.DEVNULL);'
        'print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)',
        kivo, 'pack', 'import', os.path.join(work, pack)], env=env, check=True,
        capture_output=True, text=True)
    times.append(time.monotonic() - start)
    peaks.append(int(out.stdout.strip()))
print('%s pack (%s MB): import %.2f s median (min %.2f, max %.2f), peak RSS %.0f MiB median'
      % (pack, size, statistics.median(times), min(times), max(times), statistics.median(peaks) / 1024))
PY
done
