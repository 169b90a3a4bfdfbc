#pragma once

// Second-order filter sections (the audio cookbook's bilinear designs) for shaping noise
// bursts: low-pass, high-pass and band-pass with 0 dB peak gain.

#include "Signal.h"

namespace kivo::soundgen {

class Biquad {
public:
    static Biquad lowPass(double cutoffHz, double q);
    static Biquad highPass(double cutoffHz, double q);
    static Biquad bandPass(double centreHz, double q);

    double process(double x);
    void processInPlace(Signal& signal);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

} // namespace kivo::soundgen
