#pragma once

// A keyboard sound pack in a folder, in any of its formats (PackReaders.h): reading its
// description, checking it completely, and decoding the sounds the typing controller plays
// from it. Callable from any thread (never the input thread: all of them read files, and the
// last decodes); no shared state.
//
// A broken part does not sink a pack: a take whose file is missing, not a regular file or not
// decodable, or whose slice ends past its sound, is left out with one warning line, and the key
// it belonged to plays its other takes or else the pack's default. Only a pack with no playable
// sound left is refused (naming its first problem, as a strict check names it). What may harm
// or exhaust — a symbolic link, a name leaving the folder, a file or pack past a size limit, a
// broken description — refuses the pack whatever the check.

#include "core/audio/library/SampleCache.h"
#include "core/soundpack/PackKeyMap.h"
#include "core/soundpack/PackLevel.h"
#include "core/soundpack/PackModel.h"
#include "core/util/OneLine.h"
#include "core/util/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo {

inline constexpr std::string_view kPackConfigName = "config.json";
inline constexpr std::string_view kPackProfileName = "profile.yaml";

// How every pack refusal reads: the file (relative to the pack folder, or the archive's or the
// source's own name) and the reason, "config.json: not valid JSON"; one line, whatever names
// the pack or an archive library put into it (asOneLine).
inline Failure packRefusal(std::string_view file, std::string_view reason) {
    std::string line(file);
    line += ": ";
    line += reason;
    return fail(asOneLine(line));
}

// What a folder's description says, read without touching its sound files: the model, and the
// name of the file it came from (empty for a scan-code folder). Recognised in this order: a
// config.json, a profile.yaml, scan-code files ("1e-1.wav") at the folder's top. A refusal is a
// packRefusal line; a folder with none of them is refused as "<folder>: holds no config.json,
// profile.yaml or scan-code WAV files".
struct PackDescription {
    PackModel model;
    std::string descriptor;             // "config.json", "profile.yaml" or empty
    std::uintmax_t descriptorBytes = 0; // its size
};
Result<PackDescription> describePackFolder(const std::filesystem::path& folder);

// Whether `folder` holds a pack description of any format (at its top): a quick look, for
// finding a pack inside an unpacked archive.
bool holdsPackDescription(const std::filesystem::path& folder);

enum class PackCheck {
    lenient, // broken takes are left out with a warning each
    strict,  // the first broken take refuses the pack (`kivo pack check --strict`)
};

struct CheckedPack {
    PackModel model;                        // the broken takes left out
    std::string descriptor;                 // as PackDescription
    std::uintmax_t totalBytes = 0;          // the description and every referenced file
    double decodedSeconds = 0.0;            // every distinct sound file, by its header
    std::size_t keysMapped = 0;             // keyboard keys with a sound of their own
    std::vector<std::string> keysUnmatched; // the pack's names of keys no key here has
    // One line per problem, "a.wav: missing (key 30)": each take left out, and who it was for.
    std::vector<std::string> warnings;
    PackLevel level; // how loud its presses are, and the gain that levels them (PackLevel.h)
};

// Checks everything a pack's use depends on: the description (a regular file within its size
// limit, its shape), and every file it refers to: a name inside the folder, reached through no
// symbolic link, a regular file, within the per-file and total size limits, a sound whose header
// is within the pack limits, all of them together within the decoded-length limit (all of that
// before any sound is decoded), then decodable, one file at a time, with every slice inside its
// file. The files are measured as they are decoded (PackLevel.h). Never throws.
Result<CheckedPack> checkPackFolder(const std::filesystem::path& folder,
                                    PackCheck check = PackCheck::lenient);

// The sounds of a checked pack, ready for the sample cache: one 48 kHz mono buffer per distinct
// take, named `<namePrefix><n>`, and the key map that names them. Each sound file is decoded and
// converted once; the slices of a file are views of the converted file (they share its
// samples). The default a key without a sound of its own plays: the pack's own default, else its
// A key's press takes, else its first key's.
struct PackSounds {
    NamedBuffers buffers;
    PackKeyMap keys;
    std::vector<std::string> warnings; // as CheckedPack
    std::size_t decodedFrames = 0;     // samples held by all the buffers together, 48 kHz mono
    std::optional<PackLevel> level;    // measured when asked (PackLevelUse::measure)
};

// Whether a load measures the pack's level (PackLevel.h) as it decodes: a pack imported by a
// Kivo that kept no import record needs it; otherwise the record's level is used.
enum class PackLevelUse { measure, recorded };

// Checks the folder again, leniently (it may have changed since import), then decodes and
// converts each sound file once.
Result<PackSounds> loadPackSounds(const std::filesystem::path& folder,
                                  const std::string& namePrefix,
                                  PackLevelUse levelUse = PackLevelUse::recorded);

// What decides whether a pack's sounds are still those loaded before: its description
// (config.json or profile.yaml; a scan-code folder has none, its files' names are its
// description) and every file it refers to, each with its size and modification time. Reads
// only the description and the files' metadata. Two equal fingerprints mean nothing a load reads
// has changed (a file rewritten within the file system's time resolution and at its old size
// excepted).
struct PackFingerprint {
    struct File {
        std::string name;
        std::uintmax_t bytes = 0;
        std::int64_t modifiedNs = 0;
        friend bool operator==(const File&, const File&) = default;
    };
    std::vector<File> files; // the description first
    friend bool operator==(const PackFingerprint&, const PackFingerprint&) = default;
};
Result<PackFingerprint> fingerprintPackFolder(const std::filesystem::path& folder);

} // namespace kivo
