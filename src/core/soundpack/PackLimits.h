#pragma once

// What a keyboard sound pack may hold, in every format (PackModel.h). Checked while a pack is
// imported (sizes are checked as bytes arrive, not taken from headers or archive entries) and
// again when it is loaded. Real packs are one sprite file of a few MiB or up to ~110 small files
// per key; every limit is several times what the largest of them needs.

#include <cstddef>
#include <cstdint>

namespace kivo::pack_limits {

// The file that describes a pack (config.json, profile.yaml): 1 MiB. The largest real ones are
// a few tens of KiB (a define per key, a timing list per key).
inline constexpr std::uintmax_t kMaxConfigBytes = 1u << 20;
inline constexpr std::uintmax_t kMaxFileBytes = 32u << 20;   // one sound file: 32 MiB
inline constexpr std::uintmax_t kMaxTotalBytes = 128u << 20; // all files together: 128 MiB
inline constexpr std::size_t kMaxFiles = 512;                // distinct sound files
// Key entries of a description: "defines" (its "-up" entries included), "definitions", the key
// names of profile.yaml's groups all together. A keyboard has ~110 keys; twice that with a
// release entry each, and more for the aliases some packs list.
inline constexpr std::size_t kMaxDefines = 1024;
// Takes of one key in one direction (a {1-5} range in a file name, "timing" segments, the
// sources of a profile.yaml group): one of them plays per press. Ranges such as {1-5} name a
// handful; past 32 they are no longer told apart, and each take of a range is a file to check.
inline constexpr std::size_t kMaxTakes = 32;
inline constexpr double kMaxSoundSeconds = 600.0; // one sound file, decoded
inline constexpr std::int64_t kMaxDecodedSamples = std::int64_t{64} << 20; // frames × channels
inline constexpr double kMaxSliceMs = 5000.0;                              // one key's slice
// All of a pack's distinct sound files together, decoded: what a selected pack keeps in memory
// at 48 kHz mono float (192 kB a second: at most 110 MiB), and what its selection decodes and
// resamples. Read from the files' headers before anything is decoded. The other limits do not
// bound it: compressed files of a few MiB can hold hours, and a pack may name 512 files of up
// to kMaxSoundSeconds each. The largest real packs hold about two minutes (a sprite of ~40 s,
// or ~110 files of at most a second, twice that with release sounds); slices add nothing (they
// are views of their file).
inline constexpr double kMaxDecodedSeconds = 600.0;
inline constexpr std::size_t kMaxNameBytes = 255; // a referenced file name
// A profile.yaml's "sources": each names one or two files, so the file limit bounds them too;
// real profiles have a few dozen.
inline constexpr std::size_t kMaxSources = kMaxFiles;
inline constexpr std::size_t kMaxArchiveEntries = 4096; // entries of an imported .zip

} // namespace kivo::pack_limits
