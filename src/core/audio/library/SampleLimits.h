#pragma once

// What the sample loader accepts, checked against the file's size and header before anything
// is allocated for it. The shipped samples are short interface sounds: the longest lasts 2 s
// (the drag ambience) and the largest file is under 200 KiB, so every limit here is at least
// fifteen times what a real sample needs. A file past any of them is refused with its reason.

#include <cstdint>

namespace kivo::sample_limits {

inline constexpr std::uintmax_t kMaxFileBytes = 32u << 20; // 32 MiB on disk
inline constexpr double kMaxSeconds = 30.0;                // length at the file's own rate
inline constexpr int kMinRate = 1000;                      // Hz; below it no sound is usable
inline constexpr int kMaxRate = 768000;                    // Hz; the highest rate devices use
inline constexpr int kMaxChannels = 16;
// Decoded samples (frames × channels) held at once while reading, 64 MiB of float.
inline constexpr std::int64_t kMaxDecodedSamples = std::int64_t{16} << 20;

} // namespace kivo::sample_limits
