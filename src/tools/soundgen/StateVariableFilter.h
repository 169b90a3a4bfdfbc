#pragma once

// Trapezoidal (topology-preserving) state-variable filter whose centre may change every sample
// without clicks or blow-ups: the moving band of a swoosh.

namespace kivo::soundgen {

class StateVariableFilter {
public:
    explicit StateVariableFilter(double q) : k_(1.0 / q) {}

    // One sample through the band-pass output, normalised to 0 dB at the centre frequency.
    double bandPass(double x, double centreHz);

private:
    double k_;
    double ic1_ = 0.0, ic2_ = 0.0;
};

} // namespace kivo::soundgen
