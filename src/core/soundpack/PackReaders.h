#pragma once

// One small reader per pack format, each turning what it is given into the one pack model
// (PackModel.h). Pure: no file is touched; never throws. A refusal says why in a few words
// ("defines.57: slice must be [start_ms, duration_ms]"); the caller prefixes the file.
//
// config.json (one file, two formats told apart by their fields; unknown fields are ignored, as
// the packs in circulation carry many):
// - key defines (`"defines"` present):
//     { "version": 1 or 2 (absent = 1), "id", "name", "author", "license": string?,
//       "key_define_type": "single" | "multi",
//       "sound":   single: the one sound file; multi: the default press sound (optional),
//       "soundup": single: the file the release slices are cut from (absent: "sound");
//                  multi: the default release sound (optional),
//       "defines": { "<scan code>":    [start_ms, duration_ms]  (single)
//                                      | "file name" | null     (multi; null = no sound),
//                    "<scan code>-up": the same for the key's release } }
//   A multi file name may hold one {A-B} range ("press{1-5}.wav"): one of those files plays
//   per press. Codes are the decimal PC scan codes of the packs (57 = Space, 3612 = keypad
//   Enter, 57416 = Up, ...; PackKeyCodes.h).
// - definitions (`"definitions"` present, no "defines"):
//     { "name", "author", "license": string?, "audio_file": the one sound file,
//       "options": { "random_pitch": bool | 0…1, "recommended_volume": 0…1 }?,
//       "recommended_volume": 0…1 (as well as, or instead of, the one in "options"),
//       "definitions": { "<KeyboardEvent.code>": { "timing": [[start_ms, end_ms], ...] }
//                                                | [[start_ms, end_ms], ...] } }
//   Keys are named by KeyboardEvent.code ("KeyA", "Space", "Enter"; KeyboardEventCodes.h) or
//   as mouse buttons ("MouseLeft", "MouseRight", "MouseMiddle"); each segment is one take, one
//   picked per press.
//
// profile.yaml (YAML, read with yaml-cpp):
//     profile: { name: string, author: string?, description: string?, license: string? }
//     sources: [ { id: string, source: "file" | { press: "file", release: "file"? } } ]
//     keys: { default: id | [ids], other: [ { sound: id | [ids], keys: [key names] } ] }?
//   Without "keys", every key plays one of all the sources. Key names as ProfileKeyNames.h
//   reads them ("a", "space", "backspace", "left shift"; "shift" is both Shift keys).
//
// A scan-code folder: the file names at the folder's top, "<two hex digits>-1.wav" the press
// and "<two hex digits>-0.wav" the release of the key with that PC scan code ("1e-1.wav": A).

#include "core/soundpack/PackModel.h"
#include "core/util/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// config.json, either format; refused past the description size limit.
Result<PackModel> readConfigJson(std::string_view text);
// profile.yaml; refused past the description size limit.
Result<PackModel> readProfileYaml(std::string_view text);
// The names of the files at a folder's top; names of no scan-code file are ignored.
Result<PackModel> readScanCodeFolder(const std::vector<std::string>& fileNames);

// Whether `name` is a scan-code file name ("1e-1.wav", "1E-0.WAV").
bool isScanCodeFileName(std::string_view name);

} // namespace kivo
