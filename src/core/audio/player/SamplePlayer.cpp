#include "core/audio/player/SamplePlayer.h"

#include "core/audio/library/ClickSynthesis.h"
#include "core/audio/player/SamplePlayerInternal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace kivo {

using sample_player_detail::clampUnit;
using sample_player_detail::indexOf;

// The player's buffer cache as the library's preload sees it: lookup and insert, each under the
// player's lock; the file work in between runs without it.
class SamplePlayer::Cache final : public SampleCache {
public:
    explicit Cache(SamplePlayer& player) : player_(player) {}
    bool contains(std::string_view sampleName) override {
        std::lock_guard guard(player_.lock_);
        return player_.buffers_.find(sampleName) != player_.buffers_.end();
    }
    void store(std::string_view sampleName, PcmBuffer buffer) override {
        NamedBuffers one;
        one.emplace_back(std::string(sampleName), toAudioBuffer(std::move(buffer)));
        player_.storeBuffers(std::move(one));
    }
    void storeAll(NamedBuffers buffers) override { player_.storeBuffers(std::move(buffers)); }
    void removeAll(std::string_view prefix) override { player_.removeBuffers(prefix); }

private:
    SamplePlayer& player_;
};

SamplePlayer::SamplePlayer(SamplePlayerSetup setup)
    : clock_(setup.clock), log_(setup.log), mainQueue_(setup.mainQueue),
      idleQueue_(setup.idleQueue), fadeQueue_(setup.fadeQueue),
      library_(std::move(setup.resourceDir), setup.log),
      makeFallback_(std::move(setup.makeFallback)),
      returnFreeMemory_(std::move(setup.returnFreeMemory)), gate_(std::make_shared<Gate>()),
      cacheView_(std::make_unique<Cache>(*this)), engine_(setup.output, setup.log),
      lastActivity_(setup.clock.now()), random_(setup.randomSeed) {
    if (!makeFallback_) {
        makeFallback_ = [] {
            return makeFallbackClick(kCanonicalFormat, kFallbackLowHz, kFallbackHighHz);
        };
    }
    gate_->player = this;
    // Device events arrive on the output's worker thread; the restart runs on the main thread.
    // The handler must be in place before the first start, so it is set before the graph.
    engine_.setRouteChangeHandler([gate = gate_, &queue = mainQueue_](AudioOutputEvent) {
        queue.post([gate] {
            std::lock_guard entry(gate->entry);
            if (gate->player != nullptr) {
                gate->player->restartAfterRouteChange();
            }
        });
    });
    buildGraph();
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        if (std::optional<PcmBuffer> buffer = makeTickBuffer(tickRecipe(tick), kCanonicalFormat)) {
            cacheView_->store(sampleName(tick), std::move(*buffer));
        }
    }
}

SamplePlayer::~SamplePlayer() {
    {
        std::lock_guard entry(gate_->entry);
        gate_->player = nullptr;
    }
    std::lock_guard guard(lock_);
    idleTimerArmed_ = false;
    ++idleTimerGeneration_;
}

void SamplePlayer::buildGraph() {
    for (SoundCategory category : allCases<SoundCategory>()) {
        const std::size_t c = indexOf(category);
        MixerNode& submixer = engine_.createMixer();
        submixers_[c] = &submixer;
        pools_[c].reserve(kPoolSizes[c]);
        for (std::size_t i = 0; i < kPoolSizes[c]; ++i) {
            pools_[c].push_back(&engine_.createPlayer(submixer));
        }
        cursor_[c] = 0;
    }
    dragLoopNode_ = &engine_.createPlayer(*submixers_[indexOf(SoundCategory::drag)]);
    startEngine();
}

void SamplePlayer::storeBuffers(NamedBuffers&& buffers) {
    {
        std::lock_guard guard(lock_);
        std::vector<std::shared_ptr<const AudioBuffer>> replaced;
        for (auto& [name, buffer] : buffers) {
            if (const auto it = buffers_.find(name); it != buffers_.end()) {
                replaced.push_back(std::exchange(it->second, std::move(buffer)));
            } else {
                buffers_.emplace(std::move(name), std::move(buffer));
            }
        }
        retire(std::move(replaced));
    }
    reclaimRetired();
}

void SamplePlayer::removeBuffers(std::string_view prefix) {
    {
        std::lock_guard guard(lock_);
        std::vector<std::shared_ptr<const AudioBuffer>> removed;
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (std::string_view(it->first).starts_with(prefix)) {
                removed.push_back(std::move(it->second));
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
        retire(std::move(removed));
    }
    reclaimRetired();
}

void SamplePlayer::retire(std::vector<std::shared_ptr<const AudioBuffer>> buffers) {
    if (!buffers.empty()) {
        retired_.push_back({engine_.markRender(), std::move(buffers)});
    }
}

std::size_t SamplePlayer::reclaimRetired() {
    std::vector<Retired> done;
    {
        std::lock_guard guard(lock_);
        // Marks are taken in order, so once one is not passed the later ones are not either.
        auto firstWaiting = retired_.begin();
        while (firstWaiting != retired_.end() && engine_.renderPassed(firstWaiting->mark)) {
            ++firstWaiting;
        }
        done.assign(std::make_move_iterator(retired_.begin()),
                    std::make_move_iterator(firstWaiting));
        retired_.erase(retired_.begin(), firstWaiting);
    }
    std::size_t freed = 0;
    for (const Retired& batch : done) {
        freed += batch.buffers.size();
    }
    done.clear(); // frees the buffers, without the lock
    if (freed > 0 && returnFreeMemory_) {
        returnFreeMemory_();
    }
    return freed;
}

std::size_t SamplePlayer::retiredBuffers() const {
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    for (const Retired& batch : retired_) {
        count += batch.buffers.size();
    }
    return count;
}

SampleCache& SamplePlayer::cache() {
    return *cacheView_;
}

void SamplePlayer::preload(std::span<const std::string_view> sampleNames) {
    Cache cache(*this);
    library_.preload(sampleNames, cache);
}

void SamplePlayer::applyVolumes(const SoundSettings& settings) {
    const std::array<double, kSoundCategoryCount> volumes{
        settings.scrollVolume, settings.typingVolume,  settings.mouseVolume,
        settings.dragVolume,   settings.gestureVolume, settings.hapticTickVolume};
    std::lock_guard guard(lock_);
    for (std::size_t c = 0; c < kSoundCategoryCount; ++c) {
        if (submixers_[c] != nullptr) {
            submixers_[c]->setOutputVolume(clampUnit(volumes[c]));
        }
    }
}

const AudioBuffer* SamplePlayer::resolveBuffer(std::string_view sampleName) {
    if (const auto it = buffers_.find(sampleName); it != buffers_.end()) {
        return it->second.get();
    }
    if (!fallback_) {
        std::optional<PcmBuffer> click = makeFallback_();
        fallback_ = nullptr;
        if (click && !click->channels.empty()) {
            fallback_ = toAudioBuffer(std::move(*click));
        }
    }
    return fallback_->get();
}

void SamplePlayer::setSpatialSound(bool on) {
    std::lock_guard guard(lock_);
    spatial_ = on;
}

bool SamplePlayer::spatialSound() const {
    std::lock_guard guard(lock_);
    return spatial_;
}

std::optional<Placement> SamplePlayer::effectivePlacement(Placement placement) const {
    if (!spatial_) {
        return std::nullopt;
    }
    return placement;
}

void SamplePlayer::play(std::string_view sampleName, SoundCategory category, float volume,
                        float gain, Placement placement, Voicing voicing) {
    std::lock_guard guard(lock_);
    lastActivity_ = clock_.now();
    // While the output is gone, scheduling would only queue stale clicks that burst out when the
    // device returns; the request is dropped and counted instead.
    if (!readyForSound()) {
        return;
    }
    const std::size_t c = indexOf(category);
    MixerNode* submixer = submixers_[c];
    const std::vector<PlayerNode*>& pool = pools_[c];
    if (submixer == nullptr || pool.empty()) {
        return;
    }
    const AudioBuffer* buffer = resolveBuffer(sampleName);
    if (buffer == nullptr) {
        return;
    }
    submixer->setOutputVolume(clampUnit(volume));
    const std::size_t i = cursor_[c];
    cursor_[c] = (i + 1) % pool.size();
    PlayerNode& node = *pool[i];
    if (!node.isPlaying()) {
        node.play();
    }
    // The variation only ever lowers the level: at gain 1 a voice plays at 90 % to 100 %.
    const float level = std::clamp(voicing.level, 0.0F, Voicing::kMaxLevel);
    node.setVolume(clampUnit(gain) * random_.uniformFloat(0.9F, 1.0F) * level);
    // Queued behind whatever this voice still sounds; nothing is cut off.
    node.scheduleBuffer(*buffer, false, effectivePlacement(placement), voicing.rate);
}

// ---- engine start --------------------------------------------------------------------------

bool SamplePlayer::readyForSound() {
    switch (engine_.state()) {
    case EngineState::running:
        return true;
    case EngineState::paused:
        if (engine_.resume()) {
            onEngineStarted();
        } else {
            // This output cannot resume with a message (its pause closed the device, or the
            // device went away meanwhile): the start runs on the main queue and the sound,
            // queued now, plays once it succeeds.
            requestStart();
        }
        return true;
    case EngineState::stopped:
    case EngineState::failed:
        break;
    }
    if (std::optional<std::string> line = outage_.dropped(clock_.now())) {
        // Written on the main queue: the caller may be an input thread, which must not wait
        // for the log.
        mainQueue_.post([&log = log_, text = std::move(*line)] { log.write(text); });
    }
    return false;
}

void SamplePlayer::requestStart() {
    if (startRequested_) {
        return;
    }
    startRequested_ = true;
    mainQueue_.post([gate = gate_] {
        std::lock_guard entry(gate->entry);
        if (gate->player != nullptr) {
            gate->player->runRequestedStart();
        }
    });
}

void SamplePlayer::runRequestedStart() {
    {
        std::lock_guard guard(lock_);
        startRequested_ = false;
        if (engine_.state() != EngineState::paused) {
            return; // resumed, restarted or lost meanwhile: nothing left to do here
        }
    }
    startEngine();
}

bool SamplePlayer::startEngine() {
    const auto started = engine_.start(); // may wait for the output's open; no lock held
    std::lock_guard guard(lock_);
    if (started) {
        onEngineStarted();
    } else {
        onStartFailed(started.error());
    }
    return static_cast<bool>(started);
}

void SamplePlayer::onEngineStarted() {
    for (const std::vector<PlayerNode*>& pool : pools_) {
        for (PlayerNode* node : pool) {
            if (!node->isPlaying()) {
                node->play();
            }
        }
    }
    startIdleTimer();
    if (std::optional<std::string> line = outage_.recovered(clock_.now())) {
        log_.write(*line);
        postOutageChange();
    }
    log_.write(std::string("Audio engine running=") + (engine_.isRunning() ? "true" : "false") +
               ".");
}

void SamplePlayer::onStartFailed(const std::string& error) {
    // Whatever was queued for a paused output that then failed to start would burst out when
    // the output's retry brings the device back.
    engine_.discardQueued();
    const bool reported = outage_.inOutage() && outage_.reason() == error;
    if (std::optional<std::string> line = outage_.startFailed(clock_.now(), error)) {
        log_.write(*line);
    }
    if (!reported) {
        postOutageChange();
    }
}

void SamplePlayer::postOutageChange() {
    if (!outageObserver_) {
        return;
    }
    // Posted even from the main thread: the observer reads the player, whose lock is held here.
    mainQueue_.post([gate = gate_] {
        std::lock_guard entry(gate->entry);
        if (gate->player == nullptr) {
            return;
        }
        std::function<void()> observer;
        {
            std::lock_guard guard(gate->player->lock_);
            observer = gate->player->outageObserver_;
        }
        if (observer) {
            observer();
        }
    });
}

void SamplePlayer::setOutageObserver(std::function<void()> observer) {
    std::lock_guard guard(lock_);
    outageObserver_ = std::move(observer);
}

// ---- route change --------------------------------------------------------------------------

void SamplePlayer::restartAfterRouteChange() {
    {
        std::lock_guard guard(lock_);
        // Stops every voice, the ambience included, and voids everything queued on them.
        engine_.stop();
    }
    // The engine hands the output 48 kHz mono and the output converts to whatever the device
    // runs at, so there is no connection to rebuild for a new device format. The start may wait
    // for the open; requests meanwhile find the engine stopped and are dropped.
    if (!startEngine()) {
        // No output is open, so there is no rate to report: the outage's lines say what
        // happened, and the output's retry brings the next restart when the device is back.
        return;
    }
    // Read after the start: a reopened stream knows the rate its device really runs at.
    const AudioStreamFormat format = engine_.outputFormat();
    log_.write("Audio output changed — restarted at " + std::to_string(format.deviceSampleRate) +
               "Hz.");
}

// ---- views ---------------------------------------------------------------------------------

EngineState SamplePlayer::engineState() const {
    std::lock_guard guard(lock_);
    return engine_.state();
}

std::size_t SamplePlayer::cursor(SoundCategory category) const {
    std::lock_guard guard(lock_);
    return cursor_[indexOf(category)];
}

float SamplePlayer::submixerVolume(SoundCategory category) const {
    std::lock_guard guard(lock_);
    return submixers_[indexOf(category)]->outputVolume();
}

float SamplePlayer::voiceVolume(SoundCategory category, std::size_t index) const {
    std::lock_guard guard(lock_);
    return pools_[indexOf(category)].at(index)->volume();
}

std::size_t SamplePlayer::voiceQueuedBuffers(SoundCategory category, std::size_t index) const {
    std::lock_guard guard(lock_);
    return pools_[indexOf(category)].at(index)->queuedBuffers();
}

bool SamplePlayer::dragLoopPlaying() const {
    std::lock_guard guard(lock_);
    return dragLoopNode_->isPlaying();
}

float SamplePlayer::dragLoopVolume() const {
    std::lock_guard guard(lock_);
    return dragLoopNode_->volume();
}

std::uint64_t SamplePlayer::dragLoopGeneration() const {
    std::lock_guard guard(lock_);
    return dragLoopGeneration_;
}

bool SamplePlayer::hasIdleTimer() const {
    std::lock_guard guard(lock_);
    return idleTimerArmed_;
}

std::uint64_t SamplePlayer::droppedDuringOutage() const {
    std::lock_guard guard(lock_);
    return outage_.droppedCount();
}

std::optional<std::string> SamplePlayer::outageReason() const {
    std::lock_guard guard(lock_);
    if (!outage_.inOutage()) {
        return std::nullopt;
    }
    return outage_.reason();
}

const AudioBuffer* SamplePlayer::cachedBuffer(std::string_view sampleName) const {
    std::lock_guard guard(lock_);
    const auto it = buffers_.find(sampleName);
    return it == buffers_.end() ? nullptr : it->second.get();
}

} // namespace kivo
