#include "StateVariableFilter.h"

#include "Signal.h"

#include <algorithm>
#include <numbers>

namespace kivo::soundgen {

double StateVariableFilter::bandPass(double x, double centreHz) {
    const double fc = std::clamp(centreHz, 10.0, 0.49 * kSampleRate);
    const double g = std::tan(std::numbers::pi * fc / kSampleRate);
    const double a1 = 1.0 / (1.0 + g * (g + k_));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return k_ * v1;
}

} // namespace kivo::soundgen
