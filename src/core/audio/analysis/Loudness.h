#pragma once

// Loudness after ITU-R BS.1770 for one channel: K-weighting (a +4 dB high shelf above about
// 1.7 kHz and a high-pass near 38 Hz), 400 ms blocks, the absolute (-70 LUFS) and relative
// (-10 LU) gates. Offline only (allocates a few values per 100 ms of signal, no copy of it).

#include <span>

namespace kivo::analysis {

// Integrated loudness in LUFS of the whole signal; -infinity when no block passes the gates
// (silence, or a signal shorter than one 400 ms block).
double integratedLoudness(std::span<const float> x, double sampleRate);

// Loudness of a short clip: the signal zero-padded to at least 400 ms, then integrated. For a
// clip up to 400 ms this is the K-weighted energy of one block; it is how clicks of 20 ms and
// swooshes of 300 ms are brought to comparable levels.
double m400Loudness(std::span<const float> x, double sampleRate);

} // namespace kivo::analysis
