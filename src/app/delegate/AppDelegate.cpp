#include "app/delegate/AppDelegate.h"

#include "app/login/LaunchAtLogin.h"
#include "app/quiet/OutputNotice.h"
#include "core/util/ApplicationId.h"

#include <string>
#include <utility>

namespace kivo {

namespace {

constexpr const char* kTapReenabledLine = "Input listener re-enabled after wake.";

// The updater of a build without a feed: every check logs that and shows nothing.
class UnconfiguredUpdateChecker final : public UpdateChecker {
public:
    explicit UnconfiguredUpdateChecker(LogSink& log) : log_(log) {}
    bool feedConfigured() const override { return false; }
    void checkForUpdates() override {
        log_.write("Update feed not configured yet — skipping check.");
    }
    void systemDidWake() override {}

private:
    LogSink& log_;
};

} // namespace

AppDelegate::AppDelegate(AppDelegateSetup setup)
    : setup_(std::move(setup)), settings_(std::make_unique<AppSettings>(
                                    setup_.settingsFile, setup_.mainQueue, snapshot_, setup_.log)),
      detector_(std::make_unique<GlobalInputDetector>(setup_.inputSource, setup_.clock, setup_.log,
                                                      std::string(kApplicationId) + ".InputTap")),
      pipeline_(std::make_unique<FeedbackPipeline>(FeedbackPipelineSetup{
          setup_.clock, setup_.mainQueue, setup_.idleQueue, setup_.fadeQueue, setup_.audioOutput,
          setup_.haptics, setup_.log, snapshot_, setup_.resourceDir, *detector_, setup_.touchpad,
          setup_.randomSeed,
          setup_.packs != nullptr ? setup_.packs->packsDir() : std::filesystem::path(),
          TypingPackLoader::Mode::background, setup_.returnFreeMemory})),
      self_(std::make_shared<AppDelegate*>(this)) {
    // A sound pack chosen from outside (the window, the session bus) must be imported now: the
    // packs folder is asked at each assignment, so a pack imported or removed since launch is
    // seen. Without a library only the built-in sounds ("") are taken.
    settings_->setAcceptance(SettingId::typingPack, [packs = setup_.packs](const SettingValue& v) {
        const auto& id = std::get<std::string>(v);
        if (id.empty() || (packs != nullptr && packs->contains(id))) {
            return Result<void>();
        }
        return Result<void>(
            fail("'typingPack' takes \"\" (the built-in sounds) or the id of an imported pack; " +
                 describe(v) + " is no imported pack (kivo pack list shows them)."));
    });
}

AppDelegate::~AppDelegate() {
    setup_.accessRequests.setOutcomeObserver({});
    self_.reset();
    trustTimer_.reset();
    applicationWillTerminate();
}

std::function<void()> AppDelegate::weakly(void (AppDelegate::*f)()) {
    return [weak = std::weak_ptr<AppDelegate*>(self_), f] {
        if (auto self = weak.lock()) {
            ((**self).*f)();
        }
    };
}

AppServices AppDelegate::services() {
    return AppServices{
        *settings_,         environment_,      *updater_,           setup_.accessRequests,
        setup_.permissions, setup_.loginItems, setup_.settingsFile, setup_.log};
}

void AppDelegate::launch() {
    // Every grant's outcome reaches the welcome window while it exists.
    setup_.accessRequests.setOutcomeObserver(
        [weak = std::weak_ptr<AppDelegate*>(self_)](const AccessResult& result) {
            if (auto self = weak.lock()) {
                (**self).accessRequestOutcome(result);
            }
        });
    // 1–2. The 99 launch samples in five batches, then the six category volumes.
    pipeline_->loadSamples();
    // 3. Launch at login, once per installation.
    if (setup_.loginItems != nullptr) {
        setUpLoginItemOnFirstRun(*setup_.loginItems, setup_.settingsFile, setup_.log);
    }
    // 4. The drag ambience stops when the master or drag sounds turn off; the controllers come
    // with it (created eagerly, see FeedbackPipeline), and with them steps 7 and 8: scroll,
    // keys and mouse buttons reach their controllers on the input thread, swipes the gesture
    // controller on the touchpad thread.
    pipeline_->wireControllers(settings_.get());
    // The output device and "only on headphones / speakers", from the stored choice on.
    routing_ = std::make_unique<OutputRouting>(setup_.audioOutput, setup_.mainQueue,
                                               pipeline_->quiet(), setup_.log, *settings_);
    // 5. The bridge.
    installEnvironment();
    // 6. The updater, then the status item over it.
    updater_ = setup_.makeUpdater ? setup_.makeUpdater() : nullptr;
    if (!updater_) {
        updater_ = std::make_unique<UnconfiguredUpdateChecker>(setup_.log);
    }
    if (setup_.makeStatusItem) {
        StatusItemActions actions;
        actions.openSettings = weakly(&AppDelegate::openSettingsWindow);
        actions.openAbout = weakly(&AppDelegate::openAboutWindow);
        actions.openAccessibility = weakly(&AppDelegate::requestAccessibilityAccess);
        actions.quit = setup_.quit;
        actions.hostAppeared = weakly(&AppDelegate::trayHostAppeared);
        statusItem_ = setup_.makeStatusItem(services(), std::move(actions));
    }
    // Said once, ever: a Bluetooth output's own delay is not Kivo's to remove.
    bluetoothNotice_ = routing_->bluetoothOutputs([this](const OutputDevice& device) {
        showBluetoothNoticeOnce(statusItem_.get(), setup_.settingsFile, setup_.log, device);
    });
    // 7–8. Wired by wireControllers() in step 4.
    // 9. The gate.
    if (setup_.permissions.isTrusted()) {
        startListening();
    } else {
        showOnboarding();
    }
    // Without any tray host the status item shows nowhere, and with it every way to the
    // switches and to Quit: the settings window opens instead, and the application keeps
    // running.
    if (statusItem_ && !statusItem_->isHosted()) {
        environment_.trayHostMissing = true;
        openSettingsWindow();
    }
    // 10. Becoming active and waking are delivered by the composition root, which connects the
    // application's state and logind's sleep signal to appDidBecomeActive / systemDidWake.
}

void AppDelegate::installEnvironment() {
    auto weak = std::weak_ptr<AppDelegate*>(self_);
    environment_.previewVoice = [weak](Voice voice) {
        if (auto self = weak.lock()) {
            (**self).previewVoice(voice);
        }
    };
    environment_.previewSample = [weak](const std::string& name, SoundCategory category,
                                        float volume) {
        if (auto self = weak.lock()) {
            (**self).pipeline_->player().play(name, category, volume, 1.0F);
        }
    };
    environment_.testClick = weakly(&AppDelegate::testClick);
    environment_.checkForUpdates = [weak] {
        if (auto self = weak.lock()) {
            (**self).updater_->checkForUpdates();
        }
    };
    environment_.openSettings = weakly(&AppDelegate::openSettingsWindow);
    environment_.restoreDefaults = [weak] {
        if (auto self = weak.lock()) {
            (**self).settings_->restoreDefaults();
        }
    };
    environment_.quit = setup_.quit;
    environment_.trayHostAppeared = &trayHostAppeared_;
    environment_.packs = setup_.packs;
    environment_.quiet = &pipeline_->quiet();
    environment_.hapticTouchpadPresent = setup_.hapticTouchpadPresent;
    environment_.keyboardReadable = [&gate = setup_.permissions] { return gate.canMonitorInput(); };
    environment_.routing = routing_.get();
    environment_.soundOutage = [weak]() -> std::optional<std::string> {
        if (auto self = weak.lock()) {
            return (**self).pipeline_->player().outageReason();
        }
        return std::nullopt;
    };
    environment_.soundOutageChanged = &soundOutageChanged_;
    // The player reports on the main queue; the delegate may be gone by then.
    pipeline_->player().setOutageObserver([weak] {
        if (auto self = weak.lock()) {
            (**self).soundOutageChanged_.emit();
        }
    });
}

void AppDelegate::trayHostAppeared() {
    if (!environment_.trayHostMissing) {
        return;
    }
    environment_.trayHostMissing = false;
    trayHostAppeared_.emit();
}

void AppDelegate::previewVoice(Voice voice) {
    // No switch is consulted: a preview sounds with every master off.
    const SoundSettings now = snapshot_.read();
    pipeline_->player().play(sampleName(voice), SoundCategory::scroll,
                             static_cast<float>(now.scrollVolume), 1.0F);
}

void AppDelegate::testClick() {
    // The masters and scrollEnabled are not consulted; the pulse needs both haptic switches.
    const SoundSettings now = snapshot_.read();
    pipeline_->player().play(sampleName(now.voice), SoundCategory::scroll,
                             static_cast<float>(now.scrollVolume), 1.0F);
    if (now.hapticsEnabled && now.scrollHaptics) {
        pipeline_->haptics().fire(now.hapticPattern);
    }
}

void AppDelegate::startListening() {
    if (terminated_) {
        return; // nothing starts again on the way out
    }
    // 1–2. The controllers exist since launch, so the handlers are wired before the start;
    // both starts do nothing while running and their results are not needed (a failure is
    // logged and retried when the application next becomes active or the system wakes).
    detector_->start();
    pipeline_->startListening();
    // 3.
    if (statusItem_) {
        statusItem_->setAccessibilityGranted(true);
    }
    // 4–5.
    if (onboarding_) {
        onboarding_->close();
        onboarding_.reset();
    }
    trustTimer_.reset();
    // 6. The keyboard grant, at most once per run and only while typing sounds are on.
    if (settings_->typingEnabled() && !didRequestInputMonitoring_ &&
        !setup_.permissions.canMonitorInput()) {
        didRequestInputMonitoring_ = true;
        setup_.accessRequests.requestKeyboardAccess();
    }
}

void AppDelegate::showOnboarding() {
    if (statusItem_) {
        statusItem_->setAccessibilityGranted(false);
    }
    if (setup_.makeOnboardingWindow) {
        OnboardingActions actions;
        actions.openSettings = weakly(&AppDelegate::requestAccessibilityAccess);
        actions.quit = setup_.quit;
        onboarding_ = setup_.makeOnboardingWindow(std::move(actions));
        if (onboarding_) {
            onboarding_->show();
        }
    }
    auto weak = std::weak_ptr<AppDelegate*>(self_);
    trustTimer_ = setup_.makeTimer(kTrustPollInterval, kTrustPollTolerance, [weak] {
        auto self = weak.lock();
        if (self && (**self).setup_.permissions.isTrusted()) {
            (**self).startListening();
        }
    });
}

void AppDelegate::appDidBecomeActive() {
    if (!detector_->isRunning() && setup_.permissions.isTrusted()) {
        startListening();
    }
}

void AppDelegate::systemDidWake() {
    // The update check's interval counts only time awake; an overdue check runs after a wake
    // whatever the input access.
    if (updater_) {
        updater_->systemDidWake();
    }
    if (!setup_.permissions.isTrusted()) {
        return;
    }
    // Trust is not asked again when the step runs.
    setup_.mainQueue.postAfter(kWakeDelay, weakly(&AppDelegate::resumeAfterWake));
}

void AppDelegate::resumeAfterWake() {
    if (terminated_) {
        return;
    }
    if (!detector_->isRunning()) {
        detector_->start();
    } else if (detector_->restartIfSourceLost()) {
        // The source had died in its sleep (X connection gone, devices vanished): restarted.
        setup_.log.write(kTapReenabledLine);
    }
    // The touchpads are enumerated afresh: one may have gone or come during sleep.
    pipeline_->stopListening();
    pipeline_->startListening();
    pipeline_->player().restartAfterRouteChange();
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) {
        return;
    }
    terminated_ = true;
    trustTimer_.reset();
    detector_->stop(); // returns once the input thread has ended; a no-op when not running
    pipeline_->stopListening();
}

void AppDelegate::openSettingsWindow() {
    if (!updater_) {
        return; // not launched yet: the windows' services do not exist
    }
    if (!settingsWindow_ && setup_.makeSettingsWindow) {
        settingsWindow_ = setup_.makeSettingsWindow(services());
    }
    if (settingsWindow_) {
        settingsWindow_->show();
    }
}

void AppDelegate::openAboutWindow() {
    if (!updater_) {
        return;
    }
    if (!aboutWindow_ && setup_.makeAboutWindow) {
        aboutWindow_ = setup_.makeAboutWindow(services());
    }
    if (aboutWindow_) {
        aboutWindow_->show();
    }
}

void AppDelegate::accessRequestOutcome(const AccessResult& result) {
    // The keyboard grant is asked for from the Typing tab and at capture start; its outcome is
    // the log's (and the tab's) business, not the welcome window's.
    if (!onboarding_ || result.grant != AccessGrant::pointer) {
        return;
    }
    onboarding_->showAccessOutcome(result);
    const bool settled =
        result.outcome == AccessOutcome::waiting || result.outcome == AccessOutcome::granted;
    if (!settled && !onboarding_->isVisible()) {
        onboarding_->show(); // asked from the menu's warning with the window closed
    }
}

void AppDelegate::requestAccessibilityAccess() {
    setup_.accessRequests.requestPointerAccess();
    setup_.accessRequests.openAccessibilitySettings();
}

} // namespace kivo
