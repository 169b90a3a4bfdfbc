#include "core/audio/engine/AudioEngine.h"

#include "core/audio/engine/MixKernel.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

namespace kivo {

static_assert(kEngineChannels == 2, "renderBlock interleaves exactly a left and a right channel");

const char* toString(MasterLimit limit) {
    switch (limit) {
    case MasterLimit::on:
        return "on";
    case MasterLimit::off:
        return "off";
    }
    return "unknown";
}

AudioEngine::AudioEngine(AudioOutput& output, LogSink& log, std::size_t ringCapacity,
                         MasterLimit limit)
    : output_(output), log_(log), ring_(ringCapacity), mainLeft_(kBlockFrames, 0.0F),
      mainRight_(kBlockFrames, 0.0F), limit_(limit) {
    mixers_.emplace_back(new MixerNode(0, kBlockFrames));
    output_.attach(*this, [this](AudioOutputEvent event) { onOutputEvent(event); });
}

AudioEngine::~AudioEngine() {
    output_.close();
}

MixerNode& AudioEngine::createMixer() {
    assert(state() == EngineState::stopped && "graph is built before the first start");
    mixers_.emplace_back(new MixerNode(static_cast<int>(mixers_.size()), kBlockFrames));
    return *mixers_.back();
}

PlayerNode& AudioEngine::createPlayer(MixerNode& destination) {
    assert(state() == EngineState::stopped && "graph is built before the first start");
    players_.emplace_back(new PlayerNode(*this, static_cast<int>(players_.size()), destination));
    return *players_.back();
}

EngineState AudioEngine::state() const {
    std::lock_guard guard(stateLock_);
    return state_;
}

void AudioEngine::setRouteChangeHandler(std::function<void(AudioOutputEvent)> handler) {
    std::lock_guard guard(stateLock_);
    routeChangeHandler_ = std::move(handler);
}

Result<void> AudioEngine::start() {
    if (isRunning()) {
        return {};
    }
    auto started = output_.start();
    std::lock_guard guard(stateLock_);
    state_ = started ? EngineState::running : EngineState::failed;
    return started;
}

bool AudioEngine::resume() {
    // The output is called without stateLock_: its worker thread holds the output's own lock
    // when it reports an event, which takes stateLock_.
    if (state() != EngineState::paused || !output_.resume()) {
        return false;
    }
    std::lock_guard guard(stateLock_);
    if (state_ == EngineState::paused) {
        state_ = EngineState::running;
    }
    return state_ == EngineState::running;
}

void AudioEngine::pause() {
    output_.pause();
    std::lock_guard guard(stateLock_);
    if (state_ == EngineState::running) {
        state_ = EngineState::paused;
    }
}

void AudioEngine::stop() {
    output_.pause();
    discardQueued();
    std::lock_guard guard(stateLock_);
    state_ = EngineState::stopped;
}

void AudioEngine::discardQueued() {
    for (auto& player : players_) {
        player->playing_ = false;
        player->discardedThrough_ = player->scheduled_;
    }
    resetMark_.store(ring_.pushedCount(), std::memory_order_release);
}

void AudioEngine::onOutputEvent(AudioOutputEvent event) {
    std::function<void(AudioOutputEvent)> handler;
    {
        std::lock_guard guard(stateLock_);
        if (event == AudioOutputEvent::deviceLost && state_ == EngineState::running) {
            state_ = EngineState::failed;
        } else if (event == AudioOutputEvent::deviceRestored && state_ == EngineState::failed) {
            state_ = EngineState::running;
        }
        handler = routeChangeHandler_;
    }
    if (handler) {
        handler(event);
    }
}

bool AudioEngine::send(const Command& command) {
    if (ring_.push(command)) {
        return true;
    }
    refuse("command ring full");
    return false;
}

void AudioEngine::refuse(const char* what) {
    const std::uint64_t count = dropped_.fetch_add(1, std::memory_order_relaxed) + 1;
    // Logged at 1, 2, 4, 8, ... refusals so that a stuck render thread cannot flood the log.
    if (std::has_single_bit(count)) {
        log_.write(std::string("Audio ") + what + " — command dropped (" + std::to_string(count) +
                   " dropped so far).");
    }
}

// ---- render thread ----

void AudioEngine::render(float* out, std::size_t frames) noexcept {
    applyCommands();
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        renderBlock(out, n);
        out += n * kEngineChannels;
        frames -= n;
    }
}

void AudioEngine::applyCommands() noexcept {
    // A stop() on the control side voids every command pushed before it. Any command popped
    // at or past its mark was pushed after the mark was published, so the acquire on the
    // ring's tail makes the mark visible before such a command is applied.
    auto handleReset = [this] {
        const std::size_t mark = resetMark_.load(std::memory_order_acquire);
        if (mark != appliedResetMark_) {
            appliedResetMark_ = mark;
            ring_.discardBefore(mark);
            resetAllPlayers();
            limiter_.reset();
        }
    };
    handleReset();
    Command command{};
    std::size_t index = 0;
    while (ring_.pop(command, index)) {
        handleReset();
        if (index < appliedResetMark_) {
            continue; // pushed before a reset that was published meanwhile
        }
        apply(command);
    }
}

void AudioEngine::apply(const Command& command) noexcept {
    PlayerNode& player = *players_[command.node];
    switch (command.op) {
    case Command::Op::play:
        player.renderPlay();
        break;
    case Command::Op::stop:
        player.renderStop();
        break;
    case Command::Op::schedule:
        player.renderSchedule(command.buffer, command.loops, command.sequence, command.placed,
                              command.placement);
        break;
    }
}

void AudioEngine::resetAllPlayers() noexcept {
    for (auto& player : players_) {
        player->renderStop();
    }
}

void AudioEngine::renderBlock(float* out, std::size_t frames) noexcept {
    float* left = mainLeft_.data();
    float* right = mainRight_.data();
    std::fill(left, left + frames, 0.0F);
    std::fill(right, right + frames, 0.0F);
    for (std::size_t m = 1; m < mixers_.size(); ++m) {
        mixers_[m]->sounding_ = false;
    }
    for (auto& player : players_) {
        if (!player->renderActive()) {
            continue;
        }
        MixerNode& destination = player->destination_;
        float* targetLeft = left;
        float* targetRight = right;
        if (destination.index_ != 0) {
            targetLeft = destination.left_.data();
            targetRight = destination.right_.data();
            if (!destination.sounding_) {
                std::fill(targetLeft, targetLeft + frames, 0.0F);
                std::fill(targetRight, targetRight + frames, 0.0F);
                destination.sounding_ = true;
            }
        }
        player->renderAdd(targetLeft, targetRight, frames);
    }
    for (std::size_t m = 1; m < mixers_.size(); ++m) {
        const MixerNode& mixer = *mixers_[m];
        if (!mixer.sounding_) {
            continue;
        }
        mixAdd(left, mixer.left_.data(), mixer.outputVolume(), frames);
        mixAdd(right, mixer.right_.data(), mixer.outputVolume(), frames);
    }
    const float mainGain = mixers_.front()->outputVolume();
    if (mainGain != 1.0F) {
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] *= mainGain;
            right[i] *= mainGain;
        }
    }
    if (limit_ == MasterLimit::on) {
        limiter_.process(left, right, frames);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

} // namespace kivo
