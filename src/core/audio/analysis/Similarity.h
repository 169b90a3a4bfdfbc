#pragma once

// How alike two sounds are: the largest normalised cross-correlation over all lags. Two takes
// of one key that score near 1 sound like a machine gun when typed; distinct takes stay lower.

#include <span>

namespace kivo::analysis {

// max over lags of |sum a[n] b[n+lag]| / sqrt(sum a^2 * sum b^2), in 0..1; 0 if either is silent.
double maxNormalisedCrossCorrelation(std::span<const float> a, std::span<const float> b);

} // namespace kivo::analysis
