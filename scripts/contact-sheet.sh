#!/usr/bin/env bash
# Renders the sample pack's contact sheet: one spectrogram PNG per family (the family's files
# one after another, 80 ms apart) and an index.html that shows them all with the generator's
# descriptor report, each typing file with its press measures and what a listener hears in it
# beside the real keyboards' range, the key releases after their presses, and the A/B strip: the demo's typing segment rendered with
# each keyboard profile, to hear the typing files as a typist does. For people reviewing the
# sounds; not part of CI.
# Usage: scripts/contact-sheet.sh [OUT_DIR] [BEFORE_REV]     (default: build/contact-sheet)
#   BEFORE_REV: a git revision whose resources/Sounds the strip also renders (the A side), to
#   set today's files (B) beside the ones they replace.
# Needs sox; uses the shipped files in resources/Sounds, the generator and kivo of a release or
# debug build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out="${1:-build/contact-sheet}"
before="${2:-}"
sounds=resources/Sounds
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Report text goes into <pre> blocks: its "<= 0.32" and "<.5k" must not read as tags.
escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
sox -n -r 48000 -c 1 -b 16 "$work/gap.wav" trim 0 0.08
# The loop twice in a row, with no gap, so the seam is in the picture.
sox "$sounds/drag_loop.wav" "$sounds/drag_loop.wav" "$work/drag_loop_twice.wav"

# family name | title | file globs, in listening order
families=(
  "scroll|Scroll voices: Wub Vyl Glu Dib Plo Tok Rub Fel Pil Mut|Wub Vyl Glu Dib Plo Tok Rub Fel Pil Mut"
  "keys-modern|Modern Mechanical: key 1-5, space, enter, back|key_modern_? space_modern_? enter_modern_? back_modern_?"
  "keys-minimal|Minimal Mechanical: key 1-5, space, enter, back|key_minimal_? space_minimal_? enter_minimal_? back_minimal_?"
  "mouse-1|Mouse: standard soft mechanical premium (click 1, click 2, double, right)|mclick_standard_? mdouble_standard mright_standard mclick_soft_? mdouble_soft mright_soft mclick_mechanical_? mdouble_mechanical mright_mechanical mclick_premium_? mdouble_premium mright_premium"
  "mouse-2|Mouse: silent crisp minimal modern (click 1, click 2, double, right)|mclick_silent_? mdouble_silent mright_silent mclick_crisp_? mdouble_crisp mright_crisp mclick_minimal_? mdouble_minimal mright_minimal mclick_modern_? mdouble_modern mright_modern"
  "drag|Drag: start, drop, loop (twice, to hear the seam)|drag_start drag_drop @drag_loop_twice"
  "swipes-1|Swipes: soft air modern glass (left right up down)|gesture_soft_left gesture_soft_right gesture_soft_up gesture_soft_down gesture_air_left gesture_air_right gesture_air_up gesture_air_down gesture_modern_left gesture_modern_right gesture_modern_up gesture_modern_down gesture_glass_left gesture_glass_right gesture_glass_up gesture_glass_down"
  "swipes-2|Swipes: minimal futuristic macos premium (left right up down)|gesture_minimal_left gesture_minimal_right gesture_minimal_up gesture_minimal_down gesture_futuristic_left gesture_futuristic_right gesture_futuristic_up gesture_futuristic_down gesture_macos_left gesture_macos_right gesture_macos_up gesture_macos_down gesture_premium_left gesture_premium_right gesture_premium_up gesture_premium_down"
)

{
  echo "<!doctype html><meta charset=utf-8><title>Kivo sound pack</title>"
  echo "<style>body{font:14px sans-serif;background:#111;color:#ddd}img{max-width:100%}pre{font-size:12px}</style>"
  echo "<h1>Kivo sound pack</h1>"
} > "$out/index.html"

for entry in "${families[@]}"; do
  IFS='|' read -r name title globs <<<"$entry"
  inputs=("$work/gap.wav")
  for g in $globs; do
    dir=$sounds
    if [[ $g == @* ]]; then
      dir=$work
      g=${g#@}
    fi
    for f in $dir/$g.wav; do
      inputs+=("$f" "$work/gap.wav")
    done
  done
  sox "${inputs[@]}" "$work/$name.wav"
  sox "$work/$name.wav" -n rate 48k spectrogram -x 1800 -y 600 -z 100 -t "$title" -o "$out/$name.png"
  cp "$work/$name.wav" "$out/$name.wav"
  echo "<h2>$title</h2><img src=\"$name.png\"><br><audio controls src=\"$name.wav\"></audio>" >> "$out/index.html"
done

generator=""
kivo=""
for preset in release debug; do
  if [[ -z "$generator" && -x build/$preset/src/tools/soundgen/kivo-soundgen ]]; then
    generator=build/$preset/src/tools/soundgen/kivo-soundgen
  fi
  if [[ -z "$kivo" && -x build/$preset/bin/kivo ]]; then
    kivo=build/$preset/bin/kivo
  fi
done
if [[ -n "$generator" ]]; then
  "$generator" "$work/fresh" --report > "$out/descriptors.txt"
  { echo "<h2>Descriptors</h2><pre>"; escape < "$out/descriptors.txt"; echo "</pre>"; } >> "$out/index.html"

  # Each typing file on its own: its spectrogram beside its press measures (as the pack test
  # takes them) and the ranges its family must meet, so a take that sits apart shows at once.
  "$generator" --measure-keys "$sounds" > "$out/key-measures.txt" || true
  # What a listener hears: the five measures that tell a synthesised press from a recorded
  # one, per file and as family medians beside their targets and the real P10 / P50 / P90.
  "$generator" --measure-heard "$sounds" > "$out/heard-measures.txt" || true
  heard_header="$(sed -n 2p "$out/heard-measures.txt")"
  mkdir -p "$out/typing"
  header="$(head -n 1 "$out/key-measures.txt")"
  {
    echo "<h2>Typing files: spectrogram, press measures and targets</h2>"
    echo "<p>Cp, roll: 30 ms centroid and 85 % rolloff (Hz); band shares in %; att: 10-90 % rise"
    echo "of the main peak (ms); dXX: peak to -XX dB (ms); L25/L50: tail level 20-30 / 45-55 ms"
    echo "after the peak (dB); n20/n50: transients within 20 / 50 ms; 2nd: second transient (ms"
    echo "after the onset, dB); peak: envelope peak (dBFS); M400 (LUFS); TP (dBTP).</p>"
    echo "<table>"
  } >> "$out/index.html"
  for profile in modern minimal; do
    for name in key_${profile}_{1..5} space_${profile}_{1,2} enter_${profile}_{1,2} back_${profile}_{1,2}; do
      sox "$sounds/$name.wav" -n rate 48k spectrogram -x 480 -y 257 -z 90 -t "$name" \
          -o "$out/typing/$name.png"
      cp "$sounds/$name.wav" "$out/typing/$name.wav"
      line="$(grep "^$name " "$out/key-measures.txt" || echo "$name: no measures")"
      if [[ $name == key_* ]]; then
        # The profile's block ends with its spread and its key targets.
        family="$(awk -v p="$profile" '$1 == p && $2 == "keys:" {print; getline; print}' "$out/key-measures.txt")"
      else
        family="$(grep -E "target big keys|space: " "$out/key-measures.txt")"
      fi
      heard="$(grep "^$name " "$out/heard-measures.txt" || echo "$name: not heard")"
      # The family's medians: the five lines after "  PROFILE KIND median:".
      heard_family="$(awk -v head="  $profile ${name%%_*} median:" '$0 == head {print; for (i = 0; i < 5; ++i) {getline; print}}' "$out/heard-measures.txt")"
      {
        echo "<tr><td><img src=\"typing/$name.png\"><br><audio controls src=\"typing/$name.wav\"></audio></td>"
        echo "<td><pre>"
        printf '%s\n%s\n\n%s\n\n%s\n%s\n%s\n' "$header" "$line" "$family" "$heard_header" \
            "$heard" "$heard_family" | escape
        echo "</pre></td></tr>"
      } >> "$out/index.html"
    done
  done
  echo "</table>" >> "$out/index.html"
  # The key releases, each right after its press, and their figures beside the real releases'.
  for profile in modern minimal; do
    inputs=("$work/gap.wav")
    for name in key_${profile}_{1..5} space_${profile}_{1,2} enter_${profile}_{1,2} back_${profile}_{1,2}; do
      inputs+=("$sounds/$name.wav" "$work/gap.wav" "$sounds/${name}_release.wav" "$work/gap.wav")
    done
    sox "${inputs[@]}" "$out/releases-$profile.wav"
    sox "$out/releases-$profile.wav" -n rate 48k spectrogram -x 1800 -y 400 -z 100 \
        -t "$profile: each press, then its release" -o "$out/releases-$profile.png"
  done
  {
    echo "<h2>Key releases: each press, then its release</h2>"
    for profile in modern minimal; do
      echo "<img src=\"releases-$profile.png\"><br><audio controls src=\"releases-$profile.wav\"></audio>"
    done
    echo "<pre>"
    sed -n '/^Releases/,$p' "$out/key-measures.txt" | escape
    echo "</pre>"
  } >> "$out/index.html"
  {
    echo "<h2>What a listener hears</h2>"
    echo "<p>tonal5: share of the tail (10-60 ms after the onset; mouse files 2-20 ms) in its five"
    echo "strongest 21 Hz windows (one decaying sine 0.61, white noise 0.05); NTR: tail noise over"
    echo "its partials; flux: frame-to-frame spectral change 10-60 ms (white noise 0.23); flat:"
    echo "spectral flatness of the click, 0-10 ms (white noise -2.6 dB); mfcc2SD: how far the"
    echo "colour moves over the press. Real: 420 recorded presses, P10 / P50 / P90.</p><pre>"
    escape < "$out/heard-measures.txt"
    echo "</pre>"
  } >> "$out/index.html"
fi

# The A/B strip: the demo's typing segment (its key presses, 0.3 s in) played with each keyboard
# profile, through the real replay path, so the files are heard as a typist hears them.
if [[ -n "$kivo" ]]; then
  # The version line first: it says how the key codes are to be read.
  { grep '^{"version":' resources/demo.jsonl || true
    grep '"kind":"keyDown"' resources/demo.jsonl |
      awk -F'"t":' '{split($2, a, ","); if (NR == 1) first = a[1];
                     sub(/"t":[0-9.]+/, "\"t\":" sprintf("%.3f", a[1] - first + 0.3)); print}'
  } > "$work/typing.jsonl"
  resources_now="resources"
  resources_before=""
  if [[ -n "$before" ]]; then
    resources_before="$work/before"
    mkdir -p "$resources_before"
    git archive "$before" resources/Sounds | tar -x -C "$resources_before" --strip-components=1
  fi
  mkdir -p "$out/strip"
  echo "<h2>A/B strip: the demo's typing segment</h2>" >> "$out/index.html"
  for profile in "Modern Mechanical" "Minimal Mechanical"; do
    key="$(echo "${profile%% *}" | tr '[:upper:]' '[:lower:]')"
    printf '[General]\ntypingProfile=%s\n' "$profile" > "$work/$key.conf"
    for side in now before; do
      dir="$resources_now"
      [[ $side == before ]] && dir="$resources_before"
      [[ -n "$dir" ]] || continue
      name="typing-$key-$side"
      # kivo logs what it starts; keep that out of the way unless the render fails.
      "$kivo" replay "$work/typing.jsonl" --settings "$work/$key.conf" --resources "$dir" \
          --render "$work/$name.wav" > "$work/replay.log" 2>&1 || { cat "$work/replay.log" >&2; exit 1; }
      sox -V1 "$work/$name.wav" -b 16 "$out/strip/$name.wav"
      sox "$out/strip/$name.wav" -n spectrogram -x 1800 -y 400 -z 90 \
          -t "$profile ($([[ $side == now ]] && echo "B: today's files" || echo "A: files of $before"))" \
          -o "$out/strip/$name.png"
      echo "<h3>$profile, $([[ $side == now ]] && echo "B: today's files" || echo "A: files of $before")</h3><img src=\"strip/$name.png\"><br><audio controls src=\"strip/$name.wav\"></audio>" >> "$out/index.html"
    done
  done
fi
echo "contact sheet: $out/index.html"
