// The idle pause: a check every 3 s on the idle queue pauses the engine after 12 s without
// activity, unless the drag ambience is sounding.

#include "core/audio/player/SamplePlayerInternal.h"

#include <algorithm>
#include <string>

namespace kivo {

void SamplePlayer::startIdleTimer() {
    if (idleTimerArmed_) {
        return;
    }
    idleTimerArmed_ = true;
    scheduleIdleCheck(idleTimerGeneration_, clock_.now() + kIdleCheckInterval);
}

// The timer fires at creation + 3 s, + 6 s, ...: each check posts the next one against that
// fixed schedule, so late wake-ups do not accumulate.
void SamplePlayer::scheduleIdleCheck(std::uint64_t timerGeneration, double due) {
    postGated(
        idleQueue_, std::max(0.0, due - clock_.now()),
        [timerGeneration, due](SamplePlayer& player) { player.onIdleTimer(timerGeneration, due); });
}

void SamplePlayer::onIdleTimer(std::uint64_t timerGeneration, double due) {
    bool paused = false;
    {
        std::lock_guard guard(lock_);
        if (!idleTimerArmed_ || timerGeneration != idleTimerGeneration_) {
            return; // a cancelled timer's last tick
        }
        checkIdle();
        paused = !idleTimerArmed_;
        if (!paused) {
            scheduleIdleCheck(timerGeneration, due + kIdleCheckInterval);
        }
    }
    // Buffers retired while sounds still used them go once those sounds have finished; the
    // last check before the pause frees what the last sounds held.
    const std::size_t freed = reclaimRetired();
    // Idle from now on: what the last burst of work left free goes back to the system (a
    // reclaim that freed buffers has just done so).
    if (paused && freed == 0 && returnFreeMemory_) {
        returnFreeMemory_();
    }
}

void SamplePlayer::checkIdle() {
    const double idle = clock_.now() - lastActivity_;
    if (!(idle > kIdleTimeout)) {
        return;
    }
    if (dragLoopNode_ != nullptr && dragLoopNode_->isPlaying()) {
        return; // never pause under a sounding ambience
    }
    if (!engine_.isRunning()) {
        return;
    }
    engine_.pause();
    idleTimerArmed_ = false;
    ++idleTimerGeneration_;
    log_.write("Audio engine idle " + std::to_string(static_cast<long long>(idle)) +
               "s — paused to save power.");
}

} // namespace kivo
