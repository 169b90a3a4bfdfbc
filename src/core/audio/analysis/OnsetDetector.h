#pragma once

// Finds where sounds start in rendered audio (a mixer's output, a demo render), so tests can
// check that a click came out at the right moment, how many came out, and how far apart they
// are. Works on overlapping sounds: an onset is a sharp rise of the short-time peak level over
// its recent minimum, not a crossing of a fixed threshold. The level is the largest magnitude
// of the last 5 ms, long enough to hold across the zero crossings of a 100 Hz thud, so a low
// voice is not counted once per half cycle. Offline only (allocates).

#include <cstddef>
#include <span>
#include <vector>

namespace kivo::analysis {

struct OnsetOptions {
    // Level below which nothing counts as an onset (peak over `windowSeconds`), in dBFS.
    double floorDb = -60.0;
    // Required rise of the short-time level over its minimum of the last `lookbackSeconds`.
    double riseDb = 12.0;
    double windowSeconds = 0.005;
    double lookbackSeconds = 0.003;
    // Two onsets closer than this are one.
    double minimumGapSeconds = 0.010;
};

// Sample indices of the onsets, ascending. Each index is where the level starts its rise: the
// first sample, after the recent minimum, at which the level has covered a tenth of the rise.
std::vector<std::size_t> detectOnsets(std::span<const float> x, double sampleRate,
                                      const OnsetOptions& options = {});

} // namespace kivo::analysis
