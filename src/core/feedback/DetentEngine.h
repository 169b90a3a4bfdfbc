#pragma once

#include "core/feedback/DetentConfig.h"
#include "core/model/ScrollEvent.h"

namespace kivo {

// Answer of DetentEngine::process: whether this event completes a detent, and the gain of its
// sound (1.0 slow … fastGain fast). `gain` is 1.0 whenever `click` is false.
struct DetentResult {
    bool click = false;
    double gain = 1.0;

    friend bool operator==(const DetentResult&, const DetentResult&) = default;
};

// Turns the continuous stream of scroll distance into detents, the notches of a virtual scroll
// wheel: the faster the scroll, the shorter the distance per detent and the quieter its sound.
// At most one detent per event and per minClickInterval; a backlog beyond maxAccumulatedClicks
// detents is cut back to one detent distance.
//
// Threads: no lock. Only the thread that delivers scroll events (the input thread, through the
// scroll pipeline controller) calls process and reset. Pure arithmetic: no allocation, no
// system call.
class DetentEngine {
public:
    explicit DetentEngine(const DetentConfig& config = {}) : config_(config) {}

    // Adds the event's distance and reports whether a detent is due. Reads timestamp,
    // lineDelta, pixelDelta, isContinuous and phase; momentum events count like the others.
    DetentResult process(const ScrollEvent& event);

    // Forgets distance, speed and the interval reference (not the time of the last detent):
    // the next event is timed as if it followed its predecessor by 1/60 s.
    void reset();

    const DetentConfig& config() const { return config_; }
    double accumulated() const { return accumulated_; }     // points not yet turned into detents
    double velocity() const { return velocity_; }           // smoothed points per second
    double lastEventTime() const { return lastEventTime_; } // 0.0: none since creation/reset
    double lastClickTime() const { return lastClickTime_; } // 0.0: no detent yet

private:
    DetentConfig config_;
    double accumulated_ = 0.0;
    double velocity_ = 0.0;
    double lastEventTime_ = 0.0;
    double lastClickTime_ = 0.0;
};

} // namespace kivo
