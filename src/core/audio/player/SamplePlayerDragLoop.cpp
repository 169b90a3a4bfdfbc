// The drag ambience: a looping sample on its own node, faded in and out in eight steps on the
// fade queue; a generation count voids the steps of an outdated ramp.

#include "core/audio/player/SamplePlayerInternal.h"

#include <algorithm>
#include <string>

namespace kivo {

using sample_player_detail::clampUnit;
using sample_player_detail::indexOf;

void SamplePlayer::startDragLoop(std::string_view sampleName, float volume, Placement placement) {
    std::uint64_t generation = 0;
    float from = 0.0F;
    {
        std::lock_guard guard(lock_);
        lastActivity_ = clock_.now();
        if (!readyForSound()) {
            return;
        }
        MixerNode* submixer = submixers_[indexOf(SoundCategory::drag)];
        const auto it = buffers_.find(sampleName);
        if (dragLoopNode_ == nullptr || it == buffers_.end() || submixer == nullptr) {
            return;
        }
        generation = ++dragLoopGeneration_;
        submixer->setOutputVolume(clampUnit(volume));
        dragLoopNode_->stop();
        dragLoopNode_->scheduleBuffer(*it->second, /*loops=*/true, effectivePlacement(placement));
        dragLoopNode_->setVolume(0.0F);
        dragLoopNode_->play();
        from = dragLoopNode_->volume();
    }
    scheduleFade(generation, from, 1.0F, kFadeInStepSeconds, /*stopAtEnd=*/false);
}

void SamplePlayer::stopDragLoop() {
    std::uint64_t generation = 0;
    float from = 0.0F;
    {
        std::lock_guard guard(lock_);
        if (dragLoopNode_ == nullptr || !dragLoopNode_->isPlaying()) {
            return;
        }
        generation = ++dragLoopGeneration_;
        from = dragLoopNode_->volume();
    }
    scheduleFade(generation, from, 0.0F, kFadeOutStepSeconds, /*stopAtEnd=*/true);
}

void SamplePlayer::scheduleFade(std::uint64_t generation, float from, float to, double stepSeconds,
                                bool stopAtEnd) {
    for (int step = 1; step <= kFadeSteps; ++step) {
        postGated(fadeQueue_, step * stepSeconds,
                  [generation, from, to, step, stopAtEnd](SamplePlayer& player) {
                      player.fadeStep(generation, from, to, step, stopAtEnd);
                  });
    }
}

// A step of an outdated ramp finds the generation changed and writes nothing; the check and
// the write share one hold of the lock, so no old step can land after a newer ramp began.
void SamplePlayer::fadeStep(std::uint64_t generation, float from, float to, int step,
                            bool stopAtEnd) {
    {
        std::lock_guard guard(lock_);
        if (dragLoopGeneration_ != generation) {
            return;
        }
        dragLoopNode_->setVolume(from + (to - from) * static_cast<float>(step) /
                                            static_cast<float>(kFadeSteps));
    }
    if (step == kFadeSteps && stopAtEnd) {
        std::lock_guard guard(lock_);
        if (dragLoopGeneration_ == generation) {
            dragLoopNode_->stop();
        }
    }
}

} // namespace kivo
