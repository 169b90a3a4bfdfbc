#include "core/audio/engine/OfflineAudioOutput.h"

#include <algorithm>

namespace kivo {

OfflineAudioOutput::OfflineAudioOutput(int periodFrames)
    : periodFrames_(periodFrames),
      stereo_(static_cast<std::size_t>(std::max(periodFrames, 0)) * kEngineChannels) {}

void OfflineAudioOutput::attach(AudioRenderSource& source, EventHandler handler) {
    source_ = &source;
    handler_ = std::move(handler);
}

Result<void> OfflineAudioOutput::start() {
    ++startCalls_;
    if (startHook_) {
        startHook_();
    }
    if (state_ == State::running) {
        return {};
    }
    if (state_ == State::retrying) {
        return fail("offline output: device unavailable, retrying");
    }
    if (state_ == State::lost || failStarts_ > 0) {
        failStarts_ = std::max(0, failStarts_ - 1);
        state_ = State::retrying;
        return fail("offline output: device unavailable");
    }
    state_ = State::running;
    return {};
}

bool OfflineAudioOutput::resume() {
    ++resumeCalls_;
    if (state_ != State::paused || !resumable_) {
        return false;
    }
    state_ = State::running;
    return true;
}

void OfflineAudioOutput::pause() {
    ++pauseCalls_;
    if (state_ == State::running) {
        state_ = State::paused;
    } else if (state_ == State::retrying) {
        state_ = State::lost; // retrying ends; the next start tries again
    }
}

void OfflineAudioOutput::close() {
    state_ = State::closed;
    source_ = nullptr;
}

AudioStreamFormat OfflineAudioOutput::format() const {
    AudioStreamFormat f;
    f.periodFrames = periodFrames_;
    // As a real output: the device's format is known only while a device is open.
    if (state_ == State::running || state_ == State::paused) {
        f.deviceSampleRate = deviceRate_;
        f.deviceChannels = deviceChannels_;
    }
    return f;
}

void OfflineAudioOutput::pullStereo(std::span<float> out) {
    const std::size_t frames = out.size() / kEngineChannels;
    if (state_ == State::running && source_ != nullptr) {
        source_->render(out.data(), frames);
    } else {
        std::fill(out.begin(), out.end(), 0.0F);
    }
    framesPulled_ += frames;
}

std::vector<float> OfflineAudioOutput::pullStereo(std::size_t frames) {
    std::vector<float> out(frames * kEngineChannels);
    pullStereo(std::span<float>(out));
    return out;
}

void OfflineAudioOutput::pull(std::span<float> out) {
    // Grows only for a pull longer than any before it; a period-sized pull never allocates.
    if (stereo_.size() < out.size() * kEngineChannels) {
        stereo_.resize(out.size() * kEngineChannels);
    }
    pullStereo(std::span<float>(stereo_.data(), out.size() * kEngineChannels));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = stereo_[i * kEngineChannels];
    }
}

std::vector<float> OfflineAudioOutput::pull(std::size_t frames) {
    std::vector<float> out(frames);
    pull(std::span<float>(out));
    return out;
}

std::vector<float> OfflineAudioOutput::pullPeriods(std::size_t periods) {
    const auto period = static_cast<std::size_t>(periodFrames_);
    std::vector<float> out(periods * period);
    for (std::size_t p = 0; p < periods; ++p) {
        pull(std::span<float>(out).subspan(p * period, period));
    }
    return out;
}

void OfflineAudioOutput::loseDevice() {
    const bool wasRunning = state_ == State::running;
    state_ = wasRunning ? State::retrying : State::lost;
    if (handler_) {
        handler_(AudioOutputEvent::deviceLost);
    }
}

void OfflineAudioOutput::restoreDevice() {
    failStarts_ = 0;
    if (state_ == State::retrying) {
        state_ = State::running;
        if (handler_) {
            handler_(AudioOutputEvent::deviceRestored);
        }
    } else if (state_ == State::lost) {
        state_ = State::paused; // back, but nobody asked to start: the next start succeeds
    }
}

void OfflineAudioOutput::setDeviceFormat(int sampleRate, int channels) {
    deviceRate_ = sampleRate;
    deviceChannels_ = channels;
}

} // namespace kivo
