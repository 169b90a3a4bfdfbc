#pragma once

// Amplitude envelope of short sounds and the timings read from it: where a sound starts and how
// fast it reaches its full level. Offline only (allocates).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kivo::analysis {

// Trailing sliding RMS over `window` samples (fewer at the start): out[i] covers x[i-window+1..i].
std::vector<double> slidingRms(std::span<const float> x, std::size_t window);

// Index of the first sample whose magnitude is at least `fraction` of the signal's peak; none
// for silence.
std::optional<std::size_t> firstSampleAbove(std::span<const float> x, double fraction);

// 10 % to 90 % rise time, in seconds, of the 0.25 ms sliding-RMS envelope: from the first
// envelope value at 10 % of its maximum to the first at 90 %. 0 for silence.
double attackSeconds(std::span<const float> x, double sampleRate);

// Rise time of the first strike of a sound made of several (a key's switch click before its
// bottom-out): 10 % to 90 % of the envelope's largest value within 1 ms after it first reaches
// a quarter of its overall maximum. Equals attackSeconds for a single strike. 0 for silence.
double leadingAttackSeconds(std::span<const float> x, double sampleRate);

// Fraction (0..1) of the signal's energy that lies in its first `seconds`.
double energyFractionWithin(std::span<const float> x, double sampleRate, double seconds);

} // namespace kivo::analysis
