#pragma once

// Noise that loops without a seam: built in the frequency domain with exactly the loop's length,
// every component completes a whole number of cycles, so sample N-1 runs into sample 0 as
// smoothly as any two neighbours inside.

#include "NoiseSource.h"
#include "Signal.h"

#include <functional>

namespace kivo::soundgen {

// `length` samples whose spectrum has magnitude `magnitude(hz)` and random phases. Unscaled.
Signal synthesiseLoop(std::size_t length, const std::function<double(double)>& magnitude,
                      NoiseSource& noise);

} // namespace kivo::soundgen
