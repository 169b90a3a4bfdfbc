#pragma once

// The master bus's safety limiter: keeps every output sample within kCeiling (−1 dBFS), so the
// mix never clips however many sounds coincide (eight clicks at one instant sum past full
// scale). It has no look-ahead: the gain drops at once to what the loudest sample needs
// (instant attack) and recovers exponentially with a 50 ms time constant, snapping back to
// exactly 1 once within a millionth of it. While the gain is 1 and the block stays at or below
// the ceiling the samples are left untouched, so a single sound below it is bit-identical.
//
// Render thread only: no lock, no allocation, no system call. Non-finite samples (which no
// clamped volume produces) are written as silence rather than passed to the device.

#include <cstddef>

namespace kivo {

class PeakLimiter {
public:
    static constexpr float kCeiling = 0.891250938F; // −1 dBFS: 10^(−1/20)
    static constexpr double kReleaseSeconds = 0.05;

    explicit PeakLimiter(double sampleRate);

    // Limits `frames` samples in place.
    void process(float* samples, std::size_t frames) noexcept;
    // Limits two channels in place with one gain, taken from the louder of the two at each
    // frame, so the limiter never moves a sound's place. With both channels equal each comes
    // out exactly as the one-channel form would give it.
    void process(float* left, float* right, std::size_t frames) noexcept;
    // Back to unity gain (the engine's reset: nothing before it carries over).
    void reset() noexcept { reduction_ = 0.0F; }
    // Everything the limiter carries from one sample to the next, for a return to an earlier
    // point of the stream: restore(state()) later makes it continue exactly from there.
    float state() const noexcept { return reduction_; }
    void restore(float state) noexcept { reduction_ = state; }
    float gain() const noexcept { return 1.0F - reduction_; }

private:
    float release_; // per-sample factor on the reduction
    // 1 − gain. Kept as the distance from unity so that its decay keeps full precision: a gain
    // stored near 1 would stop rising once a step fell below the float spacing there.
    float reduction_ = 0.0F;
};

} // namespace kivo
