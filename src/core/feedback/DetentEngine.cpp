#include "core/feedback/DetentEngine.h"

#include "core/util/Intervals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo {

namespace {

// Interval assumed for the first event of a scroll run, which has no predecessor: one frame.
constexpr double kFirstEventInterval = 1.0 / 60.0;
// Events closer than this are timed as if this far apart, so a burst cannot divide by ~0.
constexpr double kMinEventInterval = 0.001;

} // namespace

DetentResult DetentEngine::process(const ScrollEvent& event) {
    const double t = event.timestamp;

    // A began phase starts a new scroll run: distance and speed of the previous run are gone.
    if ((event.phase & scroll_phase::began) != 0) {
        accumulated_ = 0.0;
        velocity_ = 0.0;
    }

    // Only the magnitude counts: every direction adds to the same distance.
    const double d = event.isContinuous ? std::abs(event.pixelDelta)
                                        : std::abs(event.lineDelta) * config_.lineToPoints;
    // Zero and NaN carry no distance. So does an infinite delta (garbage from a device): it
    // would turn the speed average into NaN, and a notched wheel never sends the began phase
    // that clears it, so scroll detents would stop for good.
    if (!(d > 0.0) || !std::isfinite(d)) {
        return {};
    }

    double dt = t - lastEventTime_;
    if (dt <= kMinEventInterval) {
        dt = kMinEventInterval;
    }
    if (!(lastEventTime_ > 0.0)) {
        dt = kFirstEventInterval;
    }
    lastEventTime_ = t;

    // Capped at the largest finite value so that a huge (finite) delta cannot make the
    // average infinite and then NaN on the next sample.
    const double sample = std::min(d / dt, std::numeric_limits<double>::max());
    const double v =
        velocity_ != 0.0 ? velocity_ + (sample - velocity_) * config_.velocitySmoothing : sample;

    double clamped = v;
    if (clamped <= config_.slowVelocity) {
        clamped = config_.slowVelocity;
    }
    if (clamped > config_.fastVelocity) {
        clamped = config_.fastVelocity;
    }
    const double fraction =
        (clamped - config_.slowVelocity) / (config_.fastVelocity - config_.slowVelocity);

    accumulated_ += d;
    velocity_ = v;

    const double distance = config_.baseDistancePerClick +
                            fraction * (config_.minDistancePerClick - config_.baseDistancePerClick);
    if (!(distance <= accumulated_)) {
        return {};
    }

    if (!elapsedAtLeast(t - lastClickTime_, config_.minClickInterval)) {
        // Hold the backlog at one detent distance while the interval blocks.
        accumulated_ = std::min(distance, accumulated_);
        return {};
    }

    accumulated_ -= distance;
    if (accumulated_ > distance * config_.maxAccumulatedClicks) {
        // One distance, not maxAccumulatedClicks of them: the next event clicks at once
        // (interval permitting) and the fling does not replay a burst of stored detents.
        accumulated_ = distance;
    }
    lastClickTime_ = t;
    return {true, 1.0 + (config_.fastGain - 1.0) * fraction};
}

void DetentEngine::reset() {
    accumulated_ = 0.0;
    velocity_ = 0.0;
    lastEventTime_ = 0.0;
}

} // namespace kivo
