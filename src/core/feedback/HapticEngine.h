#pragma once

#include "core/ports/Clock.h"
#include "core/ports/HapticPerformer.h"
#include "core/ports/MainQueue.h"
#include "core/settings/Choices.h"

#include <mutex>

namespace kivo {

// Every trackpad pulse of the application goes through the one HapticEngine. It applies one
// rate limit shared by all sources (scroll detents, keys, clicks, drags, swipes, the test
// click) so that pulses from different sources never pile up, and performs each accepted pulse
// on the main thread, whatever thread asked for it.
//
// Threads: fire and perform from any thread (input thread, multitouch thread, main thread).
// The lock guards only the test-and-set of lastFire; it is released before the pulse is
// performed or posted, so no port is called under it. The performer runs on the main thread
// only; pulses posted from other threads run in the order they were accepted.
class HapticEngine {
public:
    // Minimum spacing of two accepted pulses, in seconds.
    static constexpr double kMinInterval = 0.045;

    HapticEngine(const Clock& clock, MainQueue& mainQueue, HapticPerformer& performer);
    HapticEngine(const HapticEngine&) = delete;
    HapticEngine& operator=(const HapticEngine&) = delete;

    // The rate-limited pulse: true when accepted and handed on, false when dropped because
    // the previous accepted pulse came less than kMinInterval earlier. A dropped pulse leaves
    // lastFire unchanged. Never blocks beyond the short lock; does not wait for the pulse.
    bool fire(HapticPattern pattern);

    // The unconditional pulse: performed at once on the main thread, otherwise posted to it.
    void perform(HapticPattern pattern);

    // Clock time of the last accepted pulse (0.0 before the first).
    double lastFire() const;

private:
    const Clock& clock_;
    MainQueue& mainQueue_;
    HapticPerformer& performer_;
    mutable std::mutex lock_;
    double lastFire_ = 0.0; // guarded by lock_
};

} // namespace kivo
