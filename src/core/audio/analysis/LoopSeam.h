#pragma once

// Checks that a looped buffer joins its end to its start without a kink: a seam is audible as a
// tick once per loop when the curvature across it stands out from the rest of the signal.

#include <span>

namespace kivo::analysis {

struct SeamMeasure {
    double seamCurvature; // largest |second difference| across x[N-2], x[N-1], x[0], x[1]
    double interiorP999;  // 99.9th percentile of |second difference| inside the buffer
};

// Needs at least four samples; fewer give zeros.
SeamMeasure measureLoopSeam(std::span<const float> x);

} // namespace kivo::analysis
