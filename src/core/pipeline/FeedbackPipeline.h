#pragma once

// The launch wiring of Kivo without its tray: the one sample player and haptic engine, the
// quiet state whose word the controllers read, the three feedback controllers over them, and the
// input wiring that feeds the controllers: the input detector's two handlers and the touchpad
// detector's callbacks are installed here and nowhere else. The tray application and `kivo replay`
// both build it; what differs is only what they pass in (clock, queues, audio output, haptic
// output, the input detector and the touchpad source).
//
// Threads:
// - main thread: construction, launch, startListening, stopListening, destruction, the
//   accessors.
// - input thread (the event-tap thread or its stand-in): the input detector's handlers, which
//   call the scroll and the interaction controller.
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
#include "core/ports/InputDetector.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/ports/TimerQueue.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "core/soundpack/TypingPackSelection.h"
#include "core/util/Random.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Scroll, keys and buttons; its handlers are installed by wireControllers. It must outlive
    // the pipeline, which stops it and takes its handlers back when it goes.
    InputDetector& detector;
    ContactFrameSource& touchpad;
    // Seeds the player's gain variation and the interaction controller's variant choice and
    // key gain; fixed for reproducible renders, from entropy in the application.
    std::uint64_t randomSeed;
    // The imported keyboard sound packs, one folder each ($XDG_DATA_HOME/kivo/packs); empty:
    // packs are not offered and `typingPack` is ignored.
    std::filesystem::path packsDir = {};
    // Background for the application; inlined for offline renders, which must be deterministic.
    TypingPackLoader::Mode packLoading = TypingPackLoader::Mode::background;
    // The sample player's returnFreeMemory (SamplePlayerSetup); empty: none.
    std::function<void()> returnFreeMemory = {};
};

class FeedbackPipeline {
public:
    // Creates the sample player (which builds its graph and starts the engine) and the haptic
    // engine. Nothing is loaded and no controller exists until launch.
    explicit FeedbackPipeline(FeedbackPipelineSetup setup);
    // Stops the input and touchpad detectors and empties the input detector's handlers before
    // the controllers behind them go.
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
    // given), the built-in release takes while keyReleaseSounds is `on` (loaded when it is first
    // chosen: most users never hear them), the three controllers, the input detector's handlers
    // (scroll events to the scroll controller, key and mouse events to the interaction controller)
    // and the touchpad detector's callbacks. Call once, while the input detector is stopped.
    void wireControllers(AppSettings* settings);

    // Starts the touchpad detector (the input detector is started by its owner, which also
    // repairs it after a wake). Its result is not needed: a failure is logged and gestures stay
    // silent.
    void startListening();
    void stopListening();

    SamplePlayer& player() { return *player_; }
    // The sound-pack loader; null until wired, and without a settings store or packs folder.
    TypingPackLoader* packLoader() { return packLoader_.get(); }
    HapticEngine& haptics() { return haptics_; }
    MultitouchGestureDetector& multitouch() { return multitouch_; }
    // Why Kivo is quiet: the watchers report here (main thread); nothing reports in a replay.
    QuietState& quiet() { return quiet_; }

    // True while any voice or the drag ambience still has something to play.
    bool isSounding() const;

    // The five launch batches, in launch order (together SoundNames' launch list).
    static std::vector<std::vector<std::string_view>> launchBatches();

private:
    // Main thread: preloads the built-in profiles' 22 release takes the first time `releases`
    // asks for them, then tells the interaction controller they are there.
    void loadBuiltInReleasesFor(KeyReleaseSounds releases);

    FeedbackPipelineSetup setup_;
    std::unique_ptr<SamplePlayer> player_;
    QuietState quiet_;                             // over player_
    TypingPackSelection typingPack_;               // read by the interaction controller
    std::unique_ptr<TypingPackLoader> packLoader_; // stores into player_'s cache
    HapticEngine haptics_;
    MultitouchGestureDetector multitouch_;
    Random interactionRandom_;
    std::atomic<bool> builtInReleasesLoaded_{false}; // read by the interaction controller
    std::unique_ptr<ScrollController> scrollController_;
    std::unique_ptr<InteractionController> interactionController_;
    std::unique_ptr<GestureController> gestureController_;
    std::vector<Subscription> subscriptions_;
};

} // namespace kivo
