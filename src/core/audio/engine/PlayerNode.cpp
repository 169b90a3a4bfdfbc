#include "core/audio/engine/PlayerNode.h"

#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/MixKernel.h"

#include <algorithm>

namespace kivo {

void PlayerNode::setVolume(float volume) {
    if (volume_.exchange(volume, std::memory_order_relaxed) != volume) {
        engine_.output_.changesQueued();
    }
}

void PlayerNode::play() {
    if (playing_) {
        return;
    }
    if (engine_.send({AudioEngine::Command::Op::play,
                      false,
                      false,
                      static_cast<std::uint16_t>(index_),
                      nullptr,
                      0,
                      {}})) {
        playing_ = true;
    }
}

void PlayerNode::stop() {
    // The shadow state follows the request even when the ring refuses it: the caller asked for
    // silence, and the refusal is counted and logged.
    engine_.send({AudioEngine::Command::Op::stop,
                  false,
                  false,
                  static_cast<std::uint16_t>(index_),
                  nullptr,
                  0,
                  {}});
    playing_ = false;
    discardedThrough_ = scheduled_;
}

bool PlayerNode::scheduleBuffer(const AudioBuffer& buffer, bool loops,
                                std::optional<Placement> placement) {
    if (queuedBuffers() >= kMaxQueued) {
        engine_.refuse("player node queue full");
        return false;
    }
    if (!engine_.send({AudioEngine::Command::Op::schedule, loops, placement.has_value(),
                       static_cast<std::uint16_t>(index_), &buffer, scheduled_ + 1,
                       placement.value_or(Placement{})})) {
        return false;
    }
    ++scheduled_;
    return true;
}

std::size_t PlayerNode::queuedBuffers() const {
    const std::uint64_t done =
        std::max(finishedThrough_.load(std::memory_order_acquire), discardedThrough_);
    return static_cast<std::size_t>(scheduled_ - std::min(done, scheduled_));
}

void PlayerNode::finish(std::uint64_t sequence) {
    renderFinished_ = sequence;
    if (engine_.historyFrames_ == 0) {
        published_ = sequence;
        finishedThrough_.store(sequence, std::memory_order_release);
    } else {
        engine_.publishPending_ = true;
    }
}

void PlayerNode::renderStop() {
    renderPlaying_ = false;
    head_ = 0;
    count_ = 0;
    position_ = 0;
    finish(received_); // nothing received so far is held any more
}

void PlayerNode::finishHead() {
    const std::uint64_t sequence = queue_[head_].sequence;
    head_ = (head_ + 1) % kMaxQueued;
    --count_;
    finish(count_ == 0 ? received_ : sequence);
}

void PlayerNode::renderSchedule(const AudioBuffer* buffer, bool loops, std::uint64_t sequence,
                                bool placed, Placement placement) {
    received_ = sequence;
    if (count_ == kMaxQueued || buffer->frameLength() == 0) {
        // The control side keeps queues below the bound; an empty buffer is done at once. Done
        // is published in order: behind queued entries it is published when they are done.
        if (count_ == 0) {
            finish(sequence);
        }
        return;
    }
    // Unplaced: exactly 1 on both channels, so each channel is the mono mix bit for bit.
    const bool moving = placed && placement.from != placement.to;
    const PanGains gains = placed ? constantPowerPan(placement.from) : PanGains{};
    queue_[(head_ + count_) % kMaxQueued] = {buffer, sequence, loops, moving, placement, gains};
    ++count_;
}

void PlayerNode::renderAdd(float* left, float* right, std::size_t frames) {
    const float gain = volume_.load(std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < frames && count_ > 0) {
        const Entry& entry = queue_[head_];
        const std::size_t length = entry.buffer->frameLength();
        const std::size_t n = std::min(frames - done, length - position_);
        // Float or 16-bit samples: the same kernels, the same sums (MixKernel.h).
        const auto mix = [&](const auto* in) {
            if (entry.moving) {
                // The pan glides across each stretch, from where it starts to where it ends, so
                // a moving sound has no steps.
                const auto span = static_cast<float>(length);
                const PanGains start =
                    placementGains(entry.placement, static_cast<float>(position_) / span);
                const PanGains end =
                    placementGains(entry.placement, static_cast<float>(position_ + n) / span);
                mixAddRamp(left + done, in, gain * start.left, gain * end.left, n);
                mixAddRamp(right + done, in, gain * start.right, gain * end.right, n);
            } else {
                mixAdd(left + done, in, gain * entry.gains.left, n);
                mixAdd(right + done, in, gain * entry.gains.right, n);
            }
        };
        if (const std::int16_t* in = entry.buffer->pcm16()) {
            mix(in + position_);
        } else {
            mix(entry.buffer->data() + position_);
        }
        done += n;
        position_ += n;
        if (position_ == length) {
            position_ = 0;
            if (!entry.loops) {
                finishHead();
            }
        }
    }
}

} // namespace kivo
