#pragma once

// Seeded white noise for the generator: the same seed gives the same noise on every run and
// every machine (integer generator, no library distributions).

#include "core/util/Random.h"

#include <cstdint>

namespace kivo::soundgen {

class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : random_(seed) {}

    // Uniform in [-1, 1).
    double white() { return 2.0 * unit() - 1.0; }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    double unit() { return static_cast<double>(random_.next() >> 11U) * 0x1.0p-53; }

    Random random_;
};

// A seed for one named sound and one attempt of the variant search (FNV-1a of the name).
std::uint64_t seedFor(const char* name, std::uint64_t attempt);

} // namespace kivo::soundgen
