#pragma once

// The launch wiring of Kivo without its tray: the one sample player and haptic engine, the
// three feedback controllers over them, and the input entry points that feed the controllers.
// The tray application and `kivo replay` both build it; what differs is only what they pass
// in (clock, queues, audio output, haptic output, the scroll and touchpad sources).
//
// Threads:
// - main thread: construction, launch, startListening, stopListening, destruction, the
//   accessors.
// - input thread (the event-tap thread or its stand-in): onInteraction, and the scroll
//   detector's onScroll, which the scroll controller installs at launch.
// - touchpad thread (the contact-frame reader or its stand-in): the multitouch detector's frame
//   step, which calls the gesture controller.

#include "core/audio/player/SamplePlayer.h"
#include "core/feedback/GestureController.h"
#include "core/feedback/HapticEngine.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/input/MultitouchGestureDetector.h"
#include "core/ports/AudioOutput.h"
#include "core/ports/Clock.h"
#include "core/ports/ContactFrameSource.h"
#include "core/ports/HapticPerformer.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/ports/ScrollDetector.h"
#include "core/ports/TimerQueue.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "core/soundpack/TypingPackSelection.h"
#include "core/util/Random.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kivo {

struct FeedbackPipelineSetup {
    const Clock& clock;
    MainQueue& mainQueue;     // pulses, snapshot refreshes, route-change restarts
    TimerQueue& idleQueue;    // the player's idle check
    TimerQueue& fadeQueue;    // the drag-ambience fade steps
    AudioOutput& output;      // the sound device, or an offline output
    HapticPerformer& haptics; // the actuator, or a pulse log
    LogSink& log;
    const SettingsSnapshot& snapshot; // what the controllers read on every event
    std::filesystem::path resourceDir;
    // The scroll source; the scroll controller installs its onScroll at launch.
    std::shared_ptr<ScrollDetector> scrollDetector;
    ContactFrameSource& touchpad;
    // Seeds the player's gain variation and the interaction controller's variant choice and
    // key gain; fixed for reproducible renders, from entropy in the application.
    std::uint64_t randomSeed;
    // The imported keyboard sound packs, one folder each ($XDG_DATA_HOME/kivo/packs); empty:
    // packs are not offered and `typingPack` is ignored.
    std::filesystem::path packsDir = {};
    // Background for the application; inlined for offline renders, which must be deterministic.
    TypingPackLoader::Mode packLoading = TypingPackLoader::Mode::background;
};

class FeedbackPipeline {
public:
    // Creates the sample player (which builds its graph and starts the engine) and the haptic
    // engine. Nothing is loaded and no controller exists until launch.
    explicit FeedbackPipeline(FeedbackPipelineSetup setup);
    ~FeedbackPipeline();
    FeedbackPipeline(const FeedbackPipeline&) = delete;
    FeedbackPipeline& operator=(const FeedbackPipeline&) = delete;

    // The launch steps that need no tray: preload the 99 launch samples in five batches
    // (voices, both keyboard profiles, the mouse themes, the drag samples, the gesture themes),
    // apply the six category volumes from the snapshot, stop the drag ambience whenever
    // `masterEnabled` or `dragEnabled` turns false (when a settings store is given), and create
    // the controllers with every input callback wired to them.
    // launch() is loadSamples() followed by wireControllers(); the tray application calls the
    // two halves itself because its first-run login-item set-up comes between them.
    void launch(AppSettings* settings);
    // Preloads the five launch batches and applies the six category volumes from the snapshot.
    void loadSamples();
    // The drag-ambience subscriptions and the sound-pack selection (when a settings store is
    // given), the three controllers and the touchpad detector's callbacks.
    void wireControllers(AppSettings* settings);

    // Starts the touchpad detector (the scroll and key sources are started by their owner).
    // Its result is not needed: a failure is logged and gestures stay silent.
    void startListening();
    void stopListening();

    // Input thread: one key or mouse event.
    void onInteraction(const InteractionEvent& event);

    SamplePlayer& player() { return *player_; }
    // The sound-pack loader; null until wired, and without a settings store or packs folder.
    TypingPackLoader* packLoader() { return packLoader_.get(); }
    HapticEngine& haptics() { return haptics_; }
    ScrollDetector& scrollDetector() { return *scrollDetector_; }
    MultitouchGestureDetector& multitouch() { return multitouch_; }

    // True while any voice or the drag ambience still has something to play.
    bool isSounding() const;

    // The five launch batches, in launch order (together the catalog's launch list).
    static std::vector<std::vector<std::string_view>> launchBatches();

private:
    FeedbackPipelineSetup setup_;
    std::shared_ptr<ScrollDetector> scrollDetector_;
    std::unique_ptr<SamplePlayer> player_;
    TypingPackSelection typingPack_;               // read by the interaction controller
    std::unique_ptr<TypingPackLoader> packLoader_; // stores into player_'s cache
    HapticEngine haptics_;
    MultitouchGestureDetector multitouch_;
    Random interactionRandom_;
    std::shared_ptr<ScrollController> scrollController_;
    std::unique_ptr<InteractionController> interactionController_;
    std::unique_ptr<GestureController> gestureController_;
    std::vector<Subscription> subscriptions_;
};

} // namespace kivo
