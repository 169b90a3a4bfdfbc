#pragma once

#include "core/ports/Clock.h"
#include "core/ports/ContactFrameSource.h"
#include "core/ports/LogSink.h"
#include "core/settings/Choices.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace kivo {

// Recognises three-finger swipes from raw touchpad frames: while exactly three fingers touch it
// reports progress ticks every 0.055 of path (at most one per 0.055 s, once the contact has left
// a 0.02 square around its start); when the count leaves three it classifies the displacement of
// the first contact (≥ 0.06, horizontal wins ties, at most one swipe per 0.15 s) as a direction.
//
// Contact sequence (reader thread):
//   idle   → active   a frame with exactly three contacts
//   active → idle     a frame with any other count (the swipe is decided then), or stop()
//                     (no swipe is decided)
//
// Threads:
// - main thread: constructor, destructor, start, stop, isRunning, deviceCount; onGesture and
//   onGestureProgress are set there before start.
// - the frame source's reader thread: handleFrame and both callbacks. The sequence fields belong
//   to it; stop() only raises resetRequested_, which the next frame consumes, so a frame in
//   progress never sees a half-cleared sequence. handleFrame takes no lock and allocates nothing.
class MultitouchGestureDetector {
public:
    static constexpr float kSwipeThreshold = 0.06F;
    static constexpr float kHapticSpacing = 0.055F;
    static constexpr double kMinTickInterval = 0.055; // s
    static constexpr float kProgressMinDisplacement = 0.02F;
    static constexpr double kMinSwipeInterval = 0.15; // s

    // The source, clock and log must outlive the detector (its destructor stops the devices).
    MultitouchGestureDetector(ContactFrameSource& source, const Clock& clock, LogSink& log);
    ~MultitouchGestureDetector(); // stops the devices
    MultitouchGestureDetector(const MultitouchGestureDetector&) = delete;
    MultitouchGestureDetector& operator=(const MultitouchGestureDetector&) = delete;

    std::function<void(GestureDirection)> onGesture;
    std::function<void()> onGestureProgress;

    // Opens the frame source (once it has worked) and starts every touchpad; true when at least
    // one runs. Logs one line per call. While running, returns true at once.
    bool start();
    // Stops the devices and ends any contact sequence without deciding a swipe, whether or not
    // the detector runs.
    void stop();
    bool isRunning() const { return running_; }

    // One frame (reader thread). Public so the source's callback and tests can drive it.
    void handleFrame(const ContactFrame& frame);

private:
    void decideSwipe(float dx, float dy);

    ContactFrameSource& source_;
    const Clock& clock_;
    LogSink& log_;

    // Main thread.
    bool running_ = false;
    bool opened_ = false;     // the source opened once; kept for the process
    bool incomplete_ = false; // the source reported itself unusable for good

    std::atomic<bool> resetRequested_{false};

    // Reader thread: the contact sequence.
    bool active_ = false;
    float startX_ = 0.0F;
    float startY_ = 0.0F;
    float lastX_ = 0.0F;
    float lastY_ = 0.0F;
    double lastEmit_ = 0.0;
    float travel_ = 0.0F;
    double lastTick_ = 0.0;
};

} // namespace kivo
