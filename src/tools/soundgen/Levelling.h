#pragma once

// Brings a finished sound to its loudness target and to the 16-bit values the file will hold,
// so every figure the generator reports is measured on exactly what ships.

#include "Signal.h"

#include <vector>

namespace kivo::soundgen {

enum class LoudnessMeasure {
    m400,       // short clips: K-weighted energy over 400 ms
    integrated, // the long ambience loop
};

// Scales to `targetLufs` and rounds to 16-bit steps (value / 32768, as a reader decodes them).
std::vector<float> levelAndQuantise(const Signal& signal, double targetLufs,
                                    LoudnessMeasure measure);

double loudnessOf(const std::vector<float>& samples, LoudnessMeasure measure);

} // namespace kivo::soundgen
