#pragma once

// The config.json of a keyboard sound pack, as read from its text. Pure: no file is touched.
//
// Accepted shapes (unknown fields are ignored, as the packs in circulation carry many):
//   { "version": 1 or 2 (absent = 1), "id": string?, "name": string?,
//     "key_define_type": "single" | "multi",
//     "sound": string        — single: the one sound file; multi: the default sound (optional),
//     "defines": { "<scan code>": [start_ms, duration_ms]   (single)
//                                 | "file name" | null      (multi; null = no sound) } }
// Key codes are the decimal PC scan codes of the packs (57 = Space, 28 = Enter, 3612 = keypad
// Enter, 57416 = Up, ...); see PackKeyCodes.h for how they reach our key codes.

#include "core/util/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

enum class PackLayout { single, multi };
std::string_view toString(PackLayout layout);

struct PackSlice {
    double startMs = 0.0;
    double durationMs = 0.0;
    friend bool operator==(const PackSlice&, const PackSlice&) = default;
};

struct PackDefine {
    std::uint32_t scanCode = 0;
    // single: the slice of `PackConfig::sound`; multi: the file (relative to the pack folder).
    std::optional<PackSlice> slice;
    std::string file;
};

struct PackConfig {
    int version = 1;
    std::string id;   // may be empty
    std::string name; // may be empty
    PackLayout layout = PackLayout::single;
    std::string sound;               // single: required; multi: the default sound or empty
    std::vector<PackDefine> defines; // ascending scan code, each code once
};

// Parses and checks the shape: field types, non-negative finite slice numbers no longer than
// the slice limit, file names that stay inside the pack (PackNames.h), the size limits of
// PackLimits.h. A refusal says why in a few words ("defines.57: slice must be [start_ms,
// duration_ms]"). Never throws.
Result<PackConfig> parsePackConfig(std::string_view text);

// Every file the pack refers to, each once, in first-use order (the sound, then the defines).
std::vector<std::string> referencedFiles(const PackConfig& config);

} // namespace kivo
