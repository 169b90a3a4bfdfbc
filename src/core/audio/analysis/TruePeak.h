#pragma once

// Inter-sample ("true") peak: the largest magnitude of the signal reconstructed between its
// samples, estimated by 4x oversampling as in ITU-R BS.1770 Annex 2. A file whose samples stay
// below full scale can still clip a converter when its true peak does not.

#include <span>

namespace kivo::analysis {

// Largest magnitude of the 4x oversampled signal (the original samples included), linear.
double truePeak(std::span<const float> x);

// 20 log10 of a linear magnitude; -infinity for 0.
double toDecibels(double linear);

} // namespace kivo::analysis
