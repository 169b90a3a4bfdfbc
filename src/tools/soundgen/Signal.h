#pragma once

// The sample buffer every generator stage works on: mono, 48 kHz, double precision. Files are
// written in 16-bit PCM only at the very end.

#include <cmath>
#include <cstddef>
#include <vector>

namespace kivo::soundgen {

inline constexpr double kSampleRate = 48000.0;

using Signal = std::vector<double>;

// Whole samples in `ms` milliseconds at 48 kHz (rounded to nearest).
inline std::size_t samplesFor(double ms) {
    return static_cast<std::size_t>(std::lround(ms * kSampleRate / 1000.0));
}

} // namespace kivo::soundgen
