#include "core/pipeline/FeedbackPipeline.h"

#include "core/audio/library/SoundNames.h"
#include "core/feedback/DetentConfig.h"

namespace kivo {

namespace {

// Distinct streams for the player and the interaction controller from one seed.
constexpr std::uint64_t kInteractionSeedOffset = 0x9e3779b97f4a7c15ULL;

} // namespace

FeedbackPipeline::FeedbackPipeline(FeedbackPipelineSetup setup)
    : setup_(std::move(setup)),
      player_(std::make_unique<SamplePlayer>(SamplePlayerSetup{setup_.output,
                                                               setup_.clock,
                                                               setup_.log,
                                                               setup_.mainQueue,
                                                               setup_.idleQueue,
                                                               setup_.fadeQueue,
                                                               setup_.resourceDir,
                                                               setup_.randomSeed,
                                                               {},
                                                               setup_.returnFreeMemory})),
      quiet_(*player_), haptics_(setup_.clock, setup_.mainQueue, setup_.haptics),
      multitouch_(setup_.touchpad, setup_.clock, setup_.log),
      interactionRandom_(setup_.randomSeed + kInteractionSeedOffset) {}

FeedbackPipeline::~FeedbackPipeline() {
    // The handlers point at the controllers: no call may reach them once they are gone, and a
    // later start of the detector (it may outlive the pipeline) must not find them.
    setup_.detector.stop();
    setup_.detector.setHandlers({}, {});
    stopListening();
}

std::vector<std::vector<std::string_view>> FeedbackPipeline::launchBatches() {
    std::vector<std::vector<std::string_view>> batches(5);
    for (const Voice voice : allCases<Voice>()) {
        batches[0].push_back(sampleName(voice));
    }
    for (const TypingProfile profile : {TypingProfile::modern, TypingProfile::minimal}) {
        const auto names = allSampleNames(profile);
        batches[1].insert(batches[1].end(), names.begin(), names.end());
    }
    for (const MouseTheme theme : allCases<MouseTheme>()) {
        const auto names = allSampleNames(theme);
        batches[2].insert(batches[2].end(), names.begin(), names.end());
    }
    const auto drag = dragSampleNames();
    batches[3].assign(drag.begin(), drag.end());
    const auto gestures = allGestureSampleNames();
    batches[4].assign(gestures.begin(), gestures.end());
    return batches;
}

void FeedbackPipeline::launch(AppSettings* settings) {
    loadSamples();
    wireControllers(settings);
}

void FeedbackPipeline::loadSamples() {
    for (const auto& batch : launchBatches()) {
        player_->preload(batch);
    }
    player_->applyVolumes(setup_.snapshot.read());
}

void FeedbackPipeline::wireControllers(AppSettings* settings) {
    if (settings != nullptr) {
        // Both streams deliver their current value at once, so a switch that is off at launch
        // stops an ambience that is not playing: harmless.
        auto stopWhenOff = [player = player_.get()](bool on) {
            if (!on) {
                player->stopDragLoop();
            }
        };
        subscriptions_.push_back(settings->masterEnabledChanges(stopWhenOff));
        subscriptions_.push_back(settings->dragEnabledChanges(stopWhenOff));
        if (!setup_.packsDir.empty()) {
            packLoader_ = std::make_unique<TypingPackLoader>(
                setup_.packsDir, player_->cache(), typingPack_, setup_.log, setup_.packLoading);
            subscriptions_.push_back(settings->typingPackChanges(
                [loader = packLoader_.get()](const std::string& id) { loader->select(id); }));
        }
        // Delivers the stored value at once, so a render or launch starts placed or not.
        subscriptions_.push_back(settings->spatialSoundChanges(
            [player = player_.get()](bool on) { player->setSpatialSound(on); }));
        // Also at once: a render or launch with release sounds on has them from the start.
        subscriptions_.push_back(settings->keyReleaseSoundsChanges(
            [this](KeyReleaseSounds releases) { loadBuiltInReleasesFor(releases); }));
    } else {
        loadBuiltInReleasesFor(setup_.snapshot.read().keyReleaseSounds);
    }

    // Created here rather than on first use: nothing observable depends on the moment, and
    // eager creation needs no guard against two threads racing to create them.
    scrollController_ = std::make_unique<ScrollController>(
        DetentEngine(DetentConfig{}), *player_, haptics_, setup_.snapshot, quiet_.word());
    interactionController_ = std::make_unique<InteractionController>(
        *player_, haptics_, setup_.snapshot, interactionRandom_, &typingPack_, quiet_.word(),
        &builtInReleasesLoaded_);
    gestureController_ = std::make_unique<GestureController>(setup_.clock, *player_, haptics_,
                                                             setup_.snapshot, quiet_.word());

    // Plain pointers: the destructor stops the detector and takes these handlers back before
    // the controllers are destroyed.
    ScrollController* scroll = scrollController_.get();
    InteractionController* interaction = interactionController_.get();
    setup_.detector.setHandlers(
        [scroll](const ScrollEvent& event) { scroll->handle(event); },
        [interaction](const InteractionEvent& event) { interaction->handle(event); });

    GestureController* gestures = gestureController_.get();
    multitouch_.onGesture = [gestures](GestureDirection direction) { gestures->handle(direction); };
    multitouch_.onGestureProgress = [gestures] { gestures->progressTick(); };
}

void FeedbackPipeline::loadBuiltInReleasesFor(KeyReleaseSounds releases) {
    // Only `on` plays the built-in profiles' releases; they stay loaded once it was chosen.
    if (releases != KeyReleaseSounds::on ||
        builtInReleasesLoaded_.load(std::memory_order_relaxed)) {
        return;
    }
    player_->preload(allReleaseSampleNames());
    builtInReleasesLoaded_.store(true, std::memory_order_release);
}

void FeedbackPipeline::startListening() {
    multitouch_.start();
}

void FeedbackPipeline::stopListening() {
    multitouch_.stop();
}

bool FeedbackPipeline::isSounding() const {
    if (player_->dragLoopPlaying()) {
        return true;
    }
    for (const SoundCategory category : allCases<SoundCategory>()) {
        const std::size_t voices = SamplePlayer::kPoolSizes[caseIndex(category)];
        for (std::size_t i = 0; i < voices; ++i) {
            if (player_->voiceQueuedBuffers(category, i) > 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace kivo
