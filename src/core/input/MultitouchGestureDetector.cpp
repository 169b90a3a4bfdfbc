#include "core/input/MultitouchGestureDetector.h"

#include "core/util/Intervals.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kivo {
namespace {

constexpr std::string_view kUnavailableLine =
    "Touchpad frame reader could not be opened — gestures unavailable.";
constexpr std::string_view kIncompleteLine =
    "Touchpad frame reader incomplete — gestures unavailable.";
constexpr std::string_view kNoDeviceListLine = "Touchpad list unavailable — gestures off.";

} // namespace

MultitouchGestureDetector::MultitouchGestureDetector(ContactFrameSource& source, const Clock& clock,
                                                     LogSink& log)
    : source_(source), clock_(clock), log_(log) {}

MultitouchGestureDetector::~MultitouchGestureDetector() {
    stop();
}

bool MultitouchGestureDetector::start() {
    if (running_) {
        return true;
    }
    if (opened_) {
        if (incomplete_) {
            log_.write(kNoDeviceListLine);
            return false;
        }
    } else {
        switch (source_.open()) {
        case ContactFrameSource::Availability::unavailable:
            log_.write(kUnavailableLine);
            return false;
        case ContactFrameSource::Availability::incomplete:
            opened_ = true;
            incomplete_ = true;
            log_.write(kIncompleteLine);
            return false;
        case ContactFrameSource::Availability::available:
            opened_ = true;
            break;
        }
    }
    // No frame of an earlier run may continue its sequence into this one.
    resetRequested_.store(true, std::memory_order_release);
    const std::optional<std::size_t> devices =
        source_.startDevices([this](const ContactFrame& frame) { handleFrame(frame); });
    if (!devices) {
        log_.write(kNoDeviceListLine);
        return false;
    }
    running_ = *devices > 0;
    log_.write("Touchpad gesture detector started (devices=" + std::to_string(*devices) + ").");
    return running_;
}

void MultitouchGestureDetector::stop() {
    source_.stopDevices();
    resetRequested_.store(true, std::memory_order_release);
    running_ = false;
}

void MultitouchGestureDetector::handleFrame(const ContactFrame& frame) {
    if (resetRequested_.exchange(false, std::memory_order_acq_rel)) {
        active_ = false;
        travel_ = 0.0F;
        lastTick_ = 0.0;
    }
    if (frame.contactCount == 3 && frame.hasContact) {
        const float x = frame.x;
        const float y = frame.y;
        float prevX = lastX_;
        float prevY = lastY_;
        if (!active_) {
            active_ = true;
            startX_ = x;
            startY_ = y;
            travel_ = 0.0F;
            lastTick_ = 0.0;
            prevX = x;
            prevY = y;
        }
        lastX_ = x;
        lastY_ = y;
        if (std::max(std::fabs(x - startX_), std::fabs(y - startY_)) < kProgressMinDisplacement) {
            return;
        }
        const float stepX = x - prevX;
        const float stepY = y - prevY;
        travel_ += std::sqrt(stepX * stepX + stepY * stepY);
        if (travel_ < kHapticSpacing) {
            return;
        }
        const double now = clock_.now();
        if (!elapsedAtLeast(now - lastTick_, kMinTickInterval)) {
            return; // travel keeps its value: the next frame tries again
        }
        travel_ = 0.0F;
        lastTick_ = now;
        if (onGestureProgress) {
            onGestureProgress();
        }
        return;
    }
    if (active_) {
        active_ = false;
        travel_ = 0.0F;
        lastTick_ = 0.0;
        decideSwipe(lastX_ - startX_, lastY_ - startY_);
    }
}

void MultitouchGestureDetector::decideSwipe(float dx, float dy) {
    const double now = clock_.now();
    if (elapsedAtMost(now - lastEmit_, kMinSwipeInterval)) {
        return;
    }
    const float adx = std::fabs(dx);
    const float ady = std::fabs(dy);
    if (std::max(adx, ady) < kSwipeThreshold) {
        return;
    }
    lastEmit_ = now;
    GestureDirection direction;
    if (ady <= adx) {
        direction = dx > 0.0F ? GestureDirection::right : GestureDirection::left;
    } else {
        direction = dy > 0.0F ? GestureDirection::up : GestureDirection::down;
    }
    if (onGesture) {
        onGesture(direction);
    }
}

} // namespace kivo
