#pragma once

// The tray application's delegate: owns every long-lived component, runs the launch sequence,
// gates input capture on the access check (showing onboarding while it fails), and reacts to
// the application becoming active, to the system waking and to termination.
//
// Everything platform-bound comes in through AppDelegateSetup (ports and factories), so the
// delegate runs over fakes in tests and the composition root wires each real piece in a line.
//
// States (main thread):
//   created   → launched, waiting for trust   launch() while the gate says not trusted
//   created   → listening                     launch() while trusted
//   waiting   → listening                     a trust-timer tick or becoming active, trusted
//   listening / waiting → terminated          applicationWillTerminate()
// There is no way back to waiting: a later revocation is not watched.
//
// Threads: main thread for every member function. The input detector's thread and the touchpad
// reader thread call into the feedback controllers the delegate wires up, never into the
// delegate itself.

#include "app/AppEnvironment.h"
#include "app/AppWindow.h"
#include "app/delegate/AppServices.h"
#include "app/delegate/RepeatingTimer.h"
#include "app/menu/StatusItem.h"
#include "app/onboarding/OnboardingView.h"
#include "app/packs/PackLibrary.h"
#include "app/permission/AccessRequests.h"
#include "app/updates/UpdateChecker.h"
#include "core/input/GlobalInputDetector.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/ports/AudioOutput.h"
#include "core/ports/Clock.h"
#include "core/ports/ContactFrameSource.h"
#include "core/ports/HapticPerformer.h"
#include "core/ports/InputSource.h"
#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"
#include "core/ports/LoginItemService.h"
#include "core/ports/MainQueue.h"
#include "core/ports/PermissionGate.h"
#include "core/ports/TimerQueue.h"
#include "core/quiet/OutputRouting.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace kivo {

// The onboarding window's two buttons.
struct OnboardingActions {
    std::function<void()> openSettings; // the grant, then the help page
    std::function<void()> quit;         // the application's normal termination
};

using StatusItemFactory =
    std::function<std::unique_ptr<StatusItem>(const AppServices&, StatusItemActions)>;
using WindowFactory = std::function<std::unique_ptr<AppWindow>(const AppServices&)>;
using OnboardingWindowFactory = std::function<std::unique_ptr<OnboardingView>(OnboardingActions)>;
using UpdaterFactory = std::function<std::unique_ptr<UpdateChecker>()>;

struct AppDelegateSetup {
    const Clock& clock;
    MainQueue& mainQueue;  // bridge work, pulses, snapshot refreshes, the delayed wake step
    TimerQueue& idleQueue; // the sample player's idle check
    TimerQueue& fadeQueue; // the drag-ambience fade steps
    LogSink& log;
    KeyValueStore& settingsFile; // the settings and "didSetupLoginItem"
    AudioOutput& audioOutput;
    HapticPerformer& haptics;
    PermissionGate& permissions;
    AccessRequests& accessRequests;
    // Optional: without it the first-run login-item set-up is skipped (and not marked done).
    LoginItemService* loginItems;
    InputSource& inputSource; // scroll, keys, buttons and motion for the global detector
    ContactFrameSource& touchpad;
    std::filesystem::path resourceDir;
    std::uint64_t randomSeed;
    // The imported keyboard sound packs, handed to the windows through the bridge; null: packs
    // are not offered and `typingPack` is ignored. Must outlive the delegate.
    PackLibrary* packs;
    RepeatingTimerFactory makeTimer;
    // Asks the application to end; the event loop then returns and applicationWillTerminate()
    // runs on the way out.
    std::function<void()> quit;
    StatusItemFactory makeStatusItem;             // empty: no status item
    WindowFactory makeSettingsWindow;             // empty: "Settings…" opens nothing
    WindowFactory makeAboutWindow;                // empty: "About Kivo" opens nothing
    OnboardingWindowFactory makeOnboardingWindow; // empty: no window, the trust poll still runs
    UpdaterFactory makeUpdater;                   // empty: an updater whose feed is not configured
    // Hands the process's free memory back to the system (SamplePlayerSetup); empty: none.
    std::function<void()> returnFreeMemory = {};
    // Whether a haptic touchpad is present now (the settings window says so when not); empty:
    // taken as present.
    std::function<bool()> hapticTouchpadPresent = {};
};

class AppDelegate {
public:
    // Trust poll while onboarding shows, and its allowed lateness.
    static constexpr double kTrustPollInterval = 1.5;   // s
    static constexpr double kTrustPollTolerance = 0.75; // s
    // How long after the system wakes the input, touchpads and sound are brought back.
    static constexpr double kWakeDelay = 0.8; // s

    // Creates the settings store (which fills the snapshot), the sample player (its graph is
    // built and the engine started) and the haptic engine. Nothing listens yet.
    explicit AppDelegate(AppDelegateSetup setup);
    // Stops the detectors if termination did not; callbacks still queued become no-ops.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch sequence, steps 1–10: samples, volumes, first-run login item, drag-ambience
    // subscriptions and the input wiring (both by the pipeline), the bridge, the updater and
    // status item, the gate.
    void launch();

    // The gate: start capture and leave onboarding / show onboarding and poll for trust.
    void startListening();
    void showOnboarding();

    // The application became the active one (a window of it was focused).
    void appDidBecomeActive();
    // The system resumed from sleep; schedules resumeAfterWake() kWakeDelay later if trusted.
    void systemDidWake();
    // Restarts a stopped detector or one whose source died, the touchpads and the sound output.
    void resumeAfterWake();
    // Stops the input detector (waiting for its thread), then the touchpad detector, and drops
    // the trust poll. Safe to call more than once; afterwards nothing starts capture again
    // (a wake step or a poll tick still queued does nothing).
    void applicationWillTerminate();

    // Create-once windows: later calls show the same window where it was left.
    void openSettingsWindow();
    void openAboutWindow();

    // The pointer-access grant and then the help page (onboarding button, menu warning).
    void requestAccessibilityAccess();
    // What became of a grant request or a help page: the welcome window, while there is one,
    // says it, and is shown again when it was closed and the grant did not come through.
    void accessRequestOutcome(const AccessResult& result);

    // A tray host appeared after a launch without one: the icon shows there now, so the
    // windows stop saying that the desktop shows no tray.
    void trayHostAppeared();

    AppEnvironment& environment() { return environment_; }
    AppSettings& settings() { return *settings_; }
    FeedbackPipeline& pipeline() { return *pipeline_; }
    // Null before launch.
    OutputRouting* routing() { return routing_.get(); }
    GlobalInputDetector& detector() { return *detector_; }
    UpdateChecker* updater() { return updater_.get(); }
    StatusItem* statusItem() { return statusItem_.get(); }
    OnboardingView* onboardingWindow() { return onboarding_.get(); }
    AppWindow* settingsWindow() { return settingsWindow_.get(); }
    AppWindow* aboutWindow() { return aboutWindow_.get(); }
    bool trustTimerRunning() const { return trustTimer_ != nullptr; }
    bool didRequestInputMonitoring() const { return didRequestInputMonitoring_; }

private:
    void installEnvironment();
    void testClick();
    void previewVoice(Voice voice);
    AppServices services();
    // Wraps `f` so it does nothing once the delegate is gone.
    std::function<void()> weakly(void (AppDelegate::*f)());

    AppDelegateSetup setup_;
    SettingsSnapshot snapshot_;
    std::unique_ptr<AppSettings> settings_;
    // Created eagerly (its constructor starts no thread): the pipeline installs its handlers
    // at launch, before it is ever started. Declared before the pipeline, so it outlives it.
    std::unique_ptr<GlobalInputDetector> detector_;
    // The sample player, the haptic engine, the three controllers and the touchpad detector.
    std::unique_ptr<FeedbackPipeline> pipeline_;
    // Which device the sound plays on and whether it may (from launch on; before the pipeline
    // goes, whose quiet state it reports to).
    std::unique_ptr<OutputRouting> routing_;
    Subscription bluetoothNotice_;
    std::unique_ptr<UpdateChecker> updater_;
    AppEnvironment environment_;
    ChangeSignal<> trayHostAppeared_;   // the environment's trayHostAppeared
    ChangeSignal<> soundOutageChanged_; // the environment's soundOutageChanged
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<OnboardingView> onboarding_;
    std::unique_ptr<AppWindow> settingsWindow_;
    std::unique_ptr<AppWindow> aboutWindow_;
    std::unique_ptr<RepeatingTimer> trustTimer_;
    bool didRequestInputMonitoring_ = false;
    bool terminated_ = false;
    // Held weakly by every callback the delegate hands out; reset first in the destructor.
    std::shared_ptr<AppDelegate*> self_;
};

} // namespace kivo
