#pragma once

// Spectral centroid: where a sound's energy sits in frequency, the figure that tells a deep
// klonk (a few hundred Hz) from a sharp tick (several kHz).

#include <span>

namespace kivo::analysis {

// Power-weighted centroid in Hz of one whole-signal FFT, zero-padded to the next power of two:
// sum(f |X(f)|^2) / sum(|X(f)|^2) over bins 0 .. Nyquist. 0 for silence or an empty signal.
double spectralCentroid(std::span<const float> x, double sampleRate);

} // namespace kivo::analysis
