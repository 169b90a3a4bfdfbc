#pragma once

// A keyboard sound pack in a folder: checking it completely, and decoding the sounds the
// typing controller plays from it. Callable from any thread (never the input thread: both
// read and decode files); no shared state.

#include "core/audio/library/PcmBuffer.h"
#include "core/soundpack/PackConfig.h"
#include "core/soundpack/PackKeyMap.h"
#include "core/util/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo {

inline constexpr std::string_view kPackConfigName = "config.json";

// How every pack refusal reads: the file (relative to the pack folder, or the archive's or the
// source's own name) and the reason, "config.json: not valid JSON".
inline Failure packRefusal(std::string_view file, std::string_view reason) {
    std::string line(file);
    line += ": ";
    line += reason;
    return fail(std::move(line));
}

struct CheckedPack {
    PackConfig config;
    std::uintmax_t totalBytes = 0;            // config.json and every referenced file
    std::size_t keysMapped = 0;               // defines that reach a key of ours
    std::vector<std::uint32_t> keysUnmatched; // pack key codes with no key of ours (ignored)
};

// Checks everything a pack's use depends on: config.json (a regular file within its size
// limit, its shape), and every file it refers to: a name inside the folder, reached through no
// symbolic link, a regular file, within the per-file and total size limits, decodable as sound
// within the pack limits, with every slice inside its file. A refusal is a packRefusal line.
// Never throws.
Result<CheckedPack> checkPackFolder(const std::filesystem::path& folder);

// The sounds of a checked pack, ready for the sample cache: one canonical (48 kHz mono) buffer
// per distinct sound, named `<namePrefix><n>`, and the key map that names them.
struct PackSounds {
    std::vector<std::pair<std::string, PcmBuffer>> buffers;
    PackKeyMap keys;
};

// Checks the folder again (it may have changed since import) and decodes each sound file once,
// cutting the slices of a single-file pack out of it.
Result<PackSounds> loadPackSounds(const std::filesystem::path& folder,
                                  const std::string& namePrefix);

} // namespace kivo
