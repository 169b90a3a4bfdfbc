#include "core/audio/engine/PlayerNode.h"

#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/MixKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kivo {

namespace {

// Read positions are 32.32 fixed point: exact, and the same on every machine and run.
constexpr unsigned kFractionBits = 32;

std::uint64_t fixedStep(float rate) {
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(rate) * 0x1p32));
}

// Frames a buffer of `length` frames sounds for at `rate`: every frame k whose read position
// k · step still lies inside it.
std::size_t playedFrames(std::size_t length, float rate) {
    if (rate == 1.0F) {
        return length;
    }
    const std::uint64_t step = fixedStep(rate);
    const std::uint64_t end = static_cast<std::uint64_t>(length) << kFractionBits;
    return static_cast<std::size_t>((end + step - 1) / step);
}

// out[i] = the buffer (float or 16-bit samples) read at position (first + i) · step, linearly
// between its two nearest samples (past the last sample, towards silence). Render thread.
inline float sampleValue(float x) {
    return x;
}
inline float sampleValue(std::int16_t x) {
    return pcm16Float(x);
}

template <typename Sample>
void readAtRate(float* out, const Sample* in, std::size_t length, std::size_t first, float rate,
                std::size_t n) {
    const std::uint64_t step = fixedStep(rate);
    std::uint64_t at = static_cast<std::uint64_t>(first) * step;
    constexpr float kUnit = 0x1p-32F;
    for (std::size_t i = 0; i < n; ++i, at += step) {
        const auto whole = static_cast<std::size_t>(at >> kFractionBits);
        const float fraction = static_cast<float>(at & 0xFFFFFFFFULL) * kUnit;
        const float a = sampleValue(in[whole]);
        const float b = whole + 1 < length ? sampleValue(in[whole + 1]) : 0.0F;
        out[i] = a + (b - a) * fraction;
    }
}

} // namespace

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
                      {},
                      1.0F})) {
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
                  {},
                  1.0F});
    playing_ = false;
    discardedThrough_ = scheduled_;
}

bool PlayerNode::scheduleBuffer(const AudioBuffer& buffer, bool loops,
                                std::optional<Placement> placement, float rate) {
    if (queuedBuffers() >= kMaxQueued) {
        engine_.refuse("player node queue full");
        return false;
    }
    const float held = std::isfinite(rate) ? std::clamp(rate, kMinRate, kMaxRate) : 1.0F;
    if (!engine_.send({AudioEngine::Command::Op::schedule, loops, placement.has_value(),
                       static_cast<std::uint16_t>(index_), &buffer, scheduled_ + 1,
                       placement.value_or(Placement{}), held})) {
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
                                bool placed, Placement placement, float rate) {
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
    queue_[(head_ + count_) % kMaxQueued] = {
        buffer,    sequence, loops, moving,
        placement, gains,    rate,  playedFrames(buffer->frameLength(), rate)};
    ++count_;
}

void PlayerNode::renderAdd(float* left, float* right, std::size_t frames, float* scratch) {
    const float gain = volume_.load(std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < frames && count_ > 0) {
        const Entry& entry = queue_[head_];
        const std::size_t length = entry.frames;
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
        if (entry.rate != 1.0F) {
            const std::size_t samples = entry.buffer->frameLength();
            if (const std::int16_t* pcm = entry.buffer->pcm16()) {
                readAtRate(scratch, pcm, samples, position_, entry.rate, n);
            } else {
                readAtRate(scratch, entry.buffer->data(), samples, position_, entry.rate, n);
            }
            mix(static_cast<const float*>(scratch));
        } else if (const std::int16_t* in = entry.buffer->pcm16()) {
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
