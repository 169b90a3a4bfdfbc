#include "core/feedback/HapticEngine.h"

#include "core/util/Intervals.h"

namespace kivo {

HapticEngine::HapticEngine(const Clock& clock, MainQueue& mainQueue, HapticPerformer& performer)
    : clock_(clock), mainQueue_(mainQueue), performer_(performer) {}

bool HapticEngine::fire(HapticPattern pattern) {
    {
        std::lock_guard guard(lock_);
        const double now = clock_.now();
        if (!elapsedAtLeast(now - lastFire_, kMinInterval)) {
            return false;
        }
        // The moment of acceptance, not the later moment the main thread performs it.
        lastFire_ = now;
    }
    perform(pattern);
    return true;
}

void HapticEngine::perform(HapticPattern pattern) {
    if (mainQueue_.isMainThread()) {
        performer_.perform(pattern);
        return;
    }
    HapticPerformer* performer = &performer_;
    mainQueue_.post([performer, pattern] { performer->perform(pattern); });
}

double HapticEngine::lastFire() const {
    std::lock_guard guard(lock_);
    return lastFire_;
}

} // namespace kivo
