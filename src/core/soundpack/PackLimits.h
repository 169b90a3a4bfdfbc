#pragma once

// What a keyboard sound pack may hold. Checked while a pack is imported (sizes are checked as
// bytes arrive, not taken from headers or archive entries) and again when it is loaded. Real
// packs are one sprite file of a few MiB or up to ~110 small files per key; every limit is
// several times what the largest of them needs.

#include <cstddef>
#include <cstdint>

namespace kivo::pack_limits {

inline constexpr std::uintmax_t kMaxConfigBytes = 1u << 20;  // config.json: 1 MiB
inline constexpr std::uintmax_t kMaxFileBytes = 32u << 20;   // one sound file: 32 MiB
inline constexpr std::uintmax_t kMaxTotalBytes = 128u << 20; // all files together: 128 MiB
inline constexpr std::size_t kMaxFiles = 512;                // distinct sound files
inline constexpr std::size_t kMaxDefines = 1024;             // entries of "defines"
inline constexpr double kMaxSoundSeconds = 600.0;            // one sound file, decoded
inline constexpr std::int64_t kMaxDecodedSamples = std::int64_t{64} << 20; // frames × channels
inline constexpr double kMaxSliceMs = 5000.0;                              // one key's slice
inline constexpr std::size_t kMaxNameBytes = 255;                          // a referenced file name
inline constexpr std::size_t kMaxArchiveEntries = 4096; // entries of an imported .zip

} // namespace kivo::pack_limits
