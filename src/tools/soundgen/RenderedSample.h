#pragma once

// One finished sample: its name (the file name without ".wav") and its 16-bit-step samples.

#include <string>
#include <vector>

namespace kivo::soundgen {

struct RenderedSample {
    std::string name;
    std::vector<float> samples;
};

using SampleList = std::vector<RenderedSample>;
using Warnings = std::vector<std::string>;

} // namespace kivo::soundgen
