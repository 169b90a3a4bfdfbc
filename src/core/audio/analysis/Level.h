#pragma once

// Plain level statistics of a signal: peak, DC, RMS, and the steadiness figures that catch
// ticks in a noise bed (crest factor, spread of short-block RMS).

#include <cstddef>
#include <span>

namespace kivo::analysis {

double samplePeak(std::span<const float> x);
double mean(std::span<const float> x);
double rms(std::span<const float> x);
// Peak over RMS in dB; 0 for silence.
double crestFactorDb(std::span<const float> x);
// Largest over median RMS of consecutive blocks of `blockSamples`, in dB; 0 when there are
// fewer than two blocks or the median is 0.
double blockRmsSpreadDb(std::span<const float> x, std::size_t blockSamples);

} // namespace kivo::analysis
