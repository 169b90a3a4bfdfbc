#include "core/audio/engine/AudioEngine.h"

#include "core/audio/engine/MixKernel.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

namespace kivo {

static_assert(kEngineChannels == 2, "renderBlock interleaves exactly a left and a right channel");

void MixerNode::setOutputVolume(float volume) {
    if (volume_.exchange(volume, std::memory_order_relaxed) != volume) {
        engine_.output_.changesQueued();
    }
}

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
      mainRight_(kBlockFrames, 0.0F), varispeed_(kBlockFrames, 0.0F), limit_(limit) {
    mixers_.emplace_back(new MixerNode(*this, 0, kBlockFrames));
    output_.attach(*this, [this](AudioOutputEvent event) { onOutputEvent(event); });
}

AudioEngine::~AudioEngine() {
    output_.close();
}

MixerNode& AudioEngine::createMixer() {
    assert(state() == EngineState::stopped && "graph is built before the first start");
    mixers_.emplace_back(new MixerNode(*this, static_cast<int>(mixers_.size()), kBlockFrames));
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
    if (historyFrames_ > 0 && history_.empty()) {
        // Sized once, before the output's first render: the players are all known by now.
        const std::size_t points = historyFrames_ / kHistoryStep + 2;
        history_.resize(points);
        historyVoices_.resize(points * players_.size());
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
        player->resetThrough_ = player->scheduled_;
    }
    resetMark_.store(ring_.pushedCount(), std::memory_order_release);
    output_.changesQueued();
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

AudioEngine::RenderMark AudioEngine::markRender() const {
    RenderMark mark;
    mark.pushed = ring_.pushedCount();
    mark.resetMark = resetMark_.load(std::memory_order_relaxed);
    mark.sequenceThrough.reserve(players_.size());
    for (const auto& player : players_) {
        // Buffers voided by the last reset never reach a queue once the reset is taken up; any
        // later one is published as it leaves the node's queue.
        mark.sequenceThrough.push_back(
            player->scheduled_ > player->resetThrough_ ? player->scheduled_ : 0);
    }
    return mark;
}

bool AudioEngine::renderPassed(const RenderMark& mark) const {
    const std::size_t resetTakenUp = resetTakenUp_.load(std::memory_order_acquire);
    if (resetTakenUp >= mark.pushed) {
        return true; // a reset voided every command before the mark and emptied every queue
    }
    if (resetTakenUp < mark.resetMark) {
        return false;
    }
    for (std::size_t i = 0; i < players_.size() && i < mark.sequenceThrough.size(); ++i) {
        if (players_[i]->finishedThrough_.load(std::memory_order_acquire) <
            mark.sequenceThrough[i]) {
            return false;
        }
    }
    return true;
}

bool AudioEngine::send(const Command& command) {
    if (ring_.push(command)) {
        output_.changesQueued();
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
    renderFrames(out, frames);
}

void AudioEngine::keepHistory(std::size_t frames) {
    assert(state() == EngineState::stopped && "the history is asked for before the first start");
    historyFrames_ = frames;
}

void AudioEngine::renderHolding(float* out, std::size_t frames) noexcept {
    renderFrames(out, frames);
}

bool AudioEngine::hasQueuedChanges() const noexcept {
    return ring_.size() != 0 || resetMark_.load(std::memory_order_acquire) != appliedResetMark_;
}

void AudioEngine::renderFrames(float* out, std::size_t frames) noexcept {
    while (frames > 0) {
        std::size_t n = std::min(frames, kBlockFrames);
        if (!history_.empty()) {
            const std::size_t intoStep = position_ % kHistoryStep;
            if (intoStep == 0) {
                recordHistoryPoint();
            }
            n = std::min(n, kHistoryStep - intoStep);
        }
        renderBlock(out, n);
        out += n * kEngineChannels;
        frames -= n;
        position_ += n;
    }
}

void AudioEngine::recordHistoryPoint() noexcept {
    if (historyCount_ == history_.size()) {
        historyOldest_ = (historyOldest_ + 1) % history_.size();
        --historyCount_;
    }
    const std::size_t slot = (historyOldest_ + historyCount_) % history_.size();
    VoicePoint* voices = historyVoices_.data() + slot * players_.size();
    std::size_t count = 0;
    for (const auto& player : players_) {
        if (player->renderActive()) {
            voices[count++] = {player->position_, player->renderFinished_,
                               static_cast<std::uint16_t>(player->index_),
                               static_cast<std::uint8_t>(player->head_),
                               static_cast<std::uint8_t>(player->count_)};
        }
    }
    history_[slot] = {position_, limiter_.state(), count};
    ++historyCount_;
    publishFinished();
}

void AudioEngine::publishFinished() noexcept {
    if (!publishPending_) {
        return;
    }
    // A rewind to the oldest point brings back what was sounding there; a voice that was not
    // sounding there has finished nothing since (nothing is queued without a command, and a
    // command clears the history).
    const VoicePoint* oldest = nullptr;
    std::size_t oldestCount = 0;
    if (historyCount_ > 0) {
        oldest = historyVoices_.data() + historyOldest_ * players_.size();
        oldestCount = history_[historyOldest_].voices;
    }
    bool behind = false;
    std::size_t v = 0;
    for (const auto& player : players_) {
        std::uint64_t done = player->renderFinished_;
        if (v < oldestCount && oldest[v].node == player->index_) {
            done = oldest[v++].finished;
        }
        if (done != player->published_) {
            player->published_ = done;
            player->finishedThrough_.store(done, std::memory_order_release);
        }
        behind = behind || done != player->renderFinished_;
    }
    publishPending_ = behind;
}

std::size_t AudioEngine::rewind(std::size_t frames) noexcept {
    const std::uint64_t earliest = position_ - std::min<std::uint64_t>(frames, position_);
    for (std::size_t i = 0; i < historyCount_; ++i) {
        const std::size_t slot = (historyOldest_ + i) % history_.size();
        const HistoryPoint& point = history_[slot];
        if (point.frame < earliest) {
            continue;
        }
        const VoicePoint* voices = historyVoices_.data() + slot * players_.size();
        for (std::size_t v = 0; v < point.voices; ++v) {
            PlayerNode& player = *players_[voices[v].node];
            player.position_ = voices[v].position;
            player.renderFinished_ = voices[v].finished;
            player.head_ = voices[v].head;
            player.count_ = voices[v].count;
        }
        limiter_.restore(point.limiterState);
        const auto back = static_cast<std::size_t>(position_ - point.frame);
        position_ = point.frame;
        historyCount_ = i; // this point and the later ones are recorded again on the way
        return back;
    }
    return 0;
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
            historyCount_ = 0;
            resetTakenUp_.store(mark, std::memory_order_release);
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
        historyCount_ = 0; // no rewind may undo a command: the points before it are gone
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
                              command.placement, command.rate);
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
        player->renderAdd(targetLeft, targetRight, frames, varispeed_.data());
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
