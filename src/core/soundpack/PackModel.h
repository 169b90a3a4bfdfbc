#pragma once

// The one model every keyboard sound pack format is read into (PackReaders.h): what each key
// plays when pressed and when released, several takes per key (one picked per press), the
// pack's default sound, its options, and what it says about itself. Plain data: building or
// reading one touches no file. PackFolder.h checks a model against its folder (dropping the
// takes whose files are broken, with a warning each) and turns it into the sounds and the key
// map (PackKeyMap.h) that playing uses.
//
// Rules every reader keeps (PackReaders.h checks them, and the fuzzers hold the readers to them):
// - `keys` ascending by code, each code once, each with at least one press or release take;
// - every file name passes isSafePackFileName (PackNames.h); every slice is finite, starts at
//   0 ms or later, lasts more than 0 ms and at most pack_limits::kMaxSliceMs;
// - at most pack_limits::kMaxTakes takes per key and direction, and referencedFiles() at most
//   pack_limits::kMaxFiles names;
// - a pack with no take at all (no key, no default) is refused by its reader.
//
// Threads: none of its own; a model is built on one thread and then only read.

#include "core/model/KeyCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// How a pack is written. Every format is recognised by its own files and fields, never by the
// name of the folder or archive it came in.
enum class PackFormat : std::uint8_t {
    keyDefines,   // config.json with "key_define_type" and "defines": PC scan codes (v1, v2)
    definitions,  // config.json with "audio_file" and "definitions": KeyboardEvent.code names
    profileYaml,  // profile.yaml: sound sources, a default and key groups by key name
    scanCodeWavs, // a folder of <scan code>-1.wav (press) and <scan code>-0.wav (release) files
};

// The file that describes a pack of this format ("config.json", "profile.yaml"), or empty for
// a scan-code folder, which has none (its file names are its description).
std::string_view descriptorFileName(PackFormat format);

// One recording a key may play: a whole file, or a slice of one.
struct PackSlice {
    double startMs = 0.0;
    double durationMs = 0.0;
    friend bool operator==(const PackSlice&, const PackSlice&) = default;
};

struct PackTake {
    std::string file;               // relative to the pack folder
    std::optional<PackSlice> slice; // none: the whole file
    friend bool operator==(const PackTake&, const PackTake&) = default;
};

// What one key (or mouse button) plays. Each list holds the takes of one direction: one of them,
// picked at random, plays per press (per release); an empty list means the key has no sound of
// its own in that direction.
struct PackKeySounds {
    // evdev KEY_* code (1 … 127 for the keys a pack can name), or BTN_LEFT / BTN_RIGHT /
    // BTN_MIDDLE for a pack's mouse sounds. Unused (0) for the pack's default.
    KeyCode code = 0;
    // How the pack itself names the key ("30", "KeyA", "backspace", "1e"): warnings quote it.
    std::string packName;
    std::vector<PackTake> press;
    std::vector<PackTake> release;
    friend bool operator==(const PackKeySounds&, const PackKeySounds&) = default;
};

// What a pack asks of playback, where its format says so. Applying them is playback's business
// (levels, variation); readers only carry them.
struct PackOptions {
    // Pitch variation per press: 0 none … 1 as much as playback offers (a format's `true` is 1).
    std::optional<double> randomPitch;
    // The level the pack wants to be played at, linear gain 0 … 1 (1 = as recorded).
    std::optional<double> recommendedVolume;
    friend bool operator==(const PackOptions&, const PackOptions&) = default;
};

struct PackInfo {
    PackFormat format = PackFormat::keyDefines;
    int version = 1;     // the format's own version where it has one (config.json: 1 or 2)
    std::string layout;  // keyDefines: "single" or "multi"; empty for the other formats
    std::string id;      // may be empty (then the import makes one up)
    std::string name;    // may be empty
    std::string author;  // may be empty
    std::string license; // may be empty
};

struct PackModel {
    PackInfo info;
    std::vector<PackKeySounds> keys; // ascending code, each once
    // The pack's own default: what a key without a sound of its own plays. May be empty: then
    // the key map chooses one (PackFolder.h).
    PackKeySounds fallback;
    PackOptions options;
    // How the pack names the keys it defines that no key here has ("84", "IntlRo", "f24"), in
    // the pack's order: ignored, and listed by `kivo pack check`.
    std::vector<std::string> keysUnmatched;
};

// "config.json v1, single", "config.json v2, definitions", "profile.yaml",
// "scan-code WAV folder": how `kivo pack` names a pack's format.
std::string formatLabel(const PackInfo& info);

// Every file the model refers to, each once, in first-use order: the default's takes (press,
// then release), then each key's (press, then release).
std::vector<std::string> referencedFiles(const PackModel& model);

// Whether any key or the default has a release take.
bool hasReleaseSounds(const PackModel& model);

} // namespace kivo
