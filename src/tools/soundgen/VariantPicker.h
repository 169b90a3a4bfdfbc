#pragma once

// Generate-and-test for numbered takes of one sound (key_modern_1..5, mclick_x_1..2): each take
// is rendered from successive seeds until it is neither a near copy of an earlier take (which
// would make fast typing sound like a machine gun) nor a different colour of sound (centroid
// far from the first take).

#include "NoiseSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kivo::soundgen {

// How far a take misses a family's own bound (0 or less: inside), e.g. its attack time.
using TakeCheck = std::function<double(const std::vector<float>&)>;

struct VariantRules {
    double maxSimilarity = 0.90;    // normalised cross-correlation with every earlier take
    double maxCentroidRatio = 1.06; // either way from the first take's centroid
    int maxAttempts = 400;
    // Further bounds every take must keep, cheapest first: an attempt is dropped at the first
    // bound it misses, so the costly measures are taken only of attempts that keep the cheap
    // ones (most attempts miss a cheap one).
    std::vector<TakeCheck> checks;
    // Optional, for what differs by take (each of five keys has its own brightness): how far
    // take number `take` (0-based) misses. Read before `checks`.
    std::function<double(const std::vector<float>&, int take)> takeCheck;
};

// Renders take number `take` (0-based) from the noise of one attempt.
using TakeRenderer = std::function<std::vector<float>(NoiseSource& noise, int take)>;

// `count` takes; take v is seeded from seedFor(baseName, attempt) with attempts counted per take,
// and is the first attempt inside every rule. When no attempt passes, the one that misses least
// (its largest miss the smallest) is kept and `warnings` says so.
std::vector<std::vector<float>> pickVariants(const std::string& baseName, int count,
                                             const TakeRenderer& render, const VariantRules& rules,
                                             std::vector<std::string>& warnings);

// The same for takes named otherwise (key_modern_1_release ...): take v is seeded from
// seedFor(takeNames[v], attempt).
std::vector<std::vector<float>> pickVariants(const std::vector<std::string>& takeNames,
                                             const TakeRenderer& render, const VariantRules& rules,
                                             std::vector<std::string>& warnings);

} // namespace kivo::soundgen
