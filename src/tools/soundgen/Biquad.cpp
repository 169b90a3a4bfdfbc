#include "Biquad.h"

#include <numbers>

namespace kivo::soundgen {

namespace {

struct Prototype {
    double cosw, alpha;
};

Prototype prototype(double hz, double q) {
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

} // namespace

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

Biquad Biquad::lowPass(double cutoffHz, double q) {
    const auto [c, a] = prototype(cutoffHz, q);
    return {(1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + a, -2.0 * c, 1.0 - a};
}

Biquad Biquad::highPass(double cutoffHz, double q) {
    const auto [c, a] = prototype(cutoffHz, q);
    return {(1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + a, -2.0 * c, 1.0 - a};
}

Biquad Biquad::bandPass(double centreHz, double q) {
    const auto [c, a] = prototype(centreHz, q);
    return {a, 0.0, -a, 1.0 + a, -2.0 * c, 1.0 - a};
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::processInPlace(Signal& signal) {
    for (double& v : signal) {
        v = process(v);
    }
}

} // namespace kivo::soundgen
