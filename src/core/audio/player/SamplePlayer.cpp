#include "core/audio/player/SamplePlayer.h"

#include "core/audio/library/ClickSynthesis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo {

namespace {

// Volumes and gains arrive from settings and callers as nominal 0 ... 1; anything else (and
// NaN, which would silence or poison the mix) is brought into range here and only here.
float clampUnit(float value) {
    return std::isnan(value) ? 0.0F : std::clamp(value, 0.0F, 1.0F);
}

float clampUnit(double value) {
    return clampUnit(static_cast<float>(value));
}

std::size_t indexOf(SoundCategory category) {
    return caseIndex(category);
}

} // namespace

// Lets tasks on other threads reach the player while it exists and never after: the destructor
// clears `player` under `entry`, waiting for a task that is inside.
struct SamplePlayer::Gate {
    std::mutex entry;
    SamplePlayer* player = nullptr;
};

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
        player_.storeBuffer(sampleName, buffer);
    }

private:
    SamplePlayer& player_;
};

template <typename F> void SamplePlayer::postGated(TimerQueue& queue, double delay, F&& action) {
    queue.postAfter(delay, [gate = gate_, action = std::forward<F>(action)] {
        std::lock_guard entry(gate->entry);
        if (gate->player != nullptr) {
            action(*gate->player);
        }
    });
}

SamplePlayer::SamplePlayer(SamplePlayerSetup setup)
    : clock_(setup.clock), log_(setup.log), mainQueue_(setup.mainQueue),
      idleQueue_(setup.idleQueue), fadeQueue_(setup.fadeQueue),
      library_(std::move(setup.resourceDir), setup.log),
      makeFallback_(std::move(setup.makeFallback)), gate_(std::make_shared<Gate>()),
      engine_(setup.output, setup.log), lastActivity_(setup.clock.now()),
      random_(setup.randomSeed) {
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
            storeBuffer(sampleName(tick), *buffer);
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
    std::lock_guard guard(lock_);
    ensureRunning();
}

void SamplePlayer::storeBuffer(std::string_view sampleName, const PcmBuffer& buffer) {
    const std::vector<float>& samples = buffer.channels.front();
    const AudioBuffer* stored = AudioBuffer::create(
        std::vector<float>(samples.begin(), samples.begin() + buffer.frameLength),
        buffer.frameCapacity);
    std::lock_guard guard(lock_);
    buffers_.insert_or_assign(std::string(sampleName), stored);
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
        return it->second;
    }
    if (!fallback_) {
        std::optional<PcmBuffer> click = makeFallback_();
        fallback_ = nullptr;
        if (click && !click->channels.empty()) {
            const std::vector<float>& samples = click->channels.front();
            fallback_ = AudioBuffer::create(
                std::vector<float>(samples.begin(), samples.begin() + click->frameLength),
                click->frameCapacity);
        }
    }
    return *fallback_;
}

void SamplePlayer::play(std::string_view sampleName, SoundCategory category, float volume,
                        float gain) {
    std::lock_guard guard(lock_);
    lastActivity_ = clock_.now();
    ensureRunning();
    // A failed start was logged; scheduling now would only queue stale clicks that burst out
    // when the device returns.
    if (!engine_.isRunning()) {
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
    node.setVolume(clampUnit(gain) * random_.uniformFloat(0.9F, 1.0F));
    // Queued behind whatever this voice still sounds; nothing is cut off.
    node.scheduleBuffer(*buffer);
}

void SamplePlayer::ensureRunning() {
    if (engine_.isRunning()) {
        return;
    }
    std::string error;
    if (!engine_.start(error)) {
        log_.write("[Purlo] AVAudioEngine failed to start: " + error);
        return;
    }
    for (const std::vector<PlayerNode*>& pool : pools_) {
        for (PlayerNode* node : pool) {
            if (!node->isPlaying()) {
                node->play();
            }
        }
    }
    startIdleTimer();
    log_.write(std::string("[Purlo] Audio engine running=") +
               (engine_.isRunning() ? "true" : "false") + ".");
}

// ---- idle pause ----------------------------------------------------------------------------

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
    std::lock_guard guard(lock_);
    if (!idleTimerArmed_ || timerGeneration != idleTimerGeneration_) {
        return; // a cancelled timer's last tick
    }
    checkIdle();
    if (idleTimerArmed_ && timerGeneration == idleTimerGeneration_) {
        scheduleIdleCheck(timerGeneration, due + kIdleCheckInterval);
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
    log_.write("[Purlo] Audio engine idle " + std::to_string(static_cast<long long>(idle)) +
               "s — paused to save power.");
}

// ---- route change --------------------------------------------------------------------------

void SamplePlayer::restartAfterRouteChange() {
    AudioStreamFormat format;
    {
        std::lock_guard guard(lock_);
        // Stops every voice, the ambience included, and voids everything queued on them.
        engine_.stop();
        // The engine hands the output 48 kHz mono and the output converts to whatever the
        // device runs at, so there is no connection to rebuild for a new device format.
        ensureRunning();
        // Read after the start: a reopened stream knows the rate its device really runs at.
        format = engine_.outputFormat();
    }
    log_.write("[Purlo] Audio route changed — restarted at " +
               std::to_string(format.deviceSampleRate) + "Hz.");
}

// ---- drag ambience -------------------------------------------------------------------------

void SamplePlayer::startDragLoop(std::string_view sampleName, float volume) {
    std::uint64_t generation = 0;
    float from = 0.0F;
    {
        std::lock_guard guard(lock_);
        lastActivity_ = clock_.now();
        ensureRunning();
        MixerNode* submixer = submixers_[indexOf(SoundCategory::drag)];
        const auto it = buffers_.find(sampleName);
        if (!engine_.isRunning() || dragLoopNode_ == nullptr || it == buffers_.end() ||
            submixer == nullptr) {
            return;
        }
        generation = ++dragLoopGeneration_;
        submixer->setOutputVolume(clampUnit(volume));
        dragLoopNode_->stop();
        dragLoopNode_->scheduleBuffer(*it->second, /*loops=*/true);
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

const AudioBuffer* SamplePlayer::cachedBuffer(std::string_view sampleName) const {
    std::lock_guard guard(lock_);
    const auto it = buffers_.find(sampleName);
    return it == buffers_.end() ? nullptr : it->second;
}

} // namespace kivo
