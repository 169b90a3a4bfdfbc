// Guards the tray delegate's lifecycle over fakes of every port: what launch starts with and
// without access, the trust poll and the activation shortcut, the one keyboard request, the
// delayed wake step and its repair of a dead input source, termination, and the bridge's
// previews and test click.
#include "DelegateFakes.h"
#include "app/delegate/AppDelegate.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "support/kivo_test/FakeLoginItemService.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"
#include "support/kivo_test/ScriptedInputSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

namespace kivo {
namespace {

using Call = test::RecordingAccessRequests::Call;

constexpr const char* kReenabledLine = "[Purlo] Input listener re-enabled after wake.";
constexpr std::uint32_t kLeftButton = 0x110; // BTN_LEFT

class DelegateTest : public testing::Test {
protected:
    // Creates and launches the delegate with the gate's answer at that moment.
    AppDelegate& launch(bool trusted, bool keyboards = false) {
        gate.trusted = trusted;
        gate.keyboards = keyboards;
        delegate_ = std::make_unique<AppDelegate>(setup());
        delegate_->launch();
        return *delegate_;
    }
    AppDelegate& delegate() { return *delegate_; }

    AppDelegateSetup setup() {
        return AppDelegateSetup{
            .clock = clock,
            .mainQueue = main,
            .idleQueue = idle,
            .fadeQueue = fade,
            .log = log,
            .settingsFile = store,
            .audioOutput = output,
            .haptics = performer,
            .permissions = gate,
            .accessRequests = requests,
            .loginItems = loginItems,
            .inputSource = source,
            .touchpad = touchpad,
            .resourceDir = KIVO_RESOURCE_DIR,
            .randomSeed = 11,
            .packs = nullptr,
            .makeTimer = timers.factory(),
            .quit = [this] { ++quitCalls; },
            .makeStatusItem =
                [this](const AppServices&, StatusItemActions actions) {
                    auto item = std::make_unique<test::RecordingStatusItem>(std::move(actions));
                    item->hosted = trayHosted;
                    statusItem = item.get();
                    return item;
                },
            .makeSettingsWindow =
                [this](const AppServices& services) {
                    trayMissingSeen.push_back(services.environment.trayHostMissing);
                    return window(settingsWindows);
                },
            .makeAboutWindow = [this](const AppServices&) { return window(aboutWindows); },
            .makeOnboardingWindow =
                [this](OnboardingActions actions) {
                    onboardingActions = std::move(actions);
                    onboardingWindows.push_back(std::make_shared<test::WindowRecord>());
                    return std::make_unique<test::RecordingOnboarding>(onboardingWindows.back());
                },
            .makeUpdater = updaterFactory,
        };
    }

    std::unique_ptr<AppWindow> window(std::vector<std::shared_ptr<test::WindowRecord>>& made) {
        made.push_back(std::make_shared<test::WindowRecord>());
        return std::make_unique<test::RecordingWindow>(made.back());
    }

    // Runs everything due by `t` seconds after the start in due order, the clock standing at
    // each task's due time while it runs (as a real one would), and leaves the clock at `t`.
    void runUntil(double t) {
        const double target = 1000.0 + t;
        for (;;) {
            TimedTaskQueue* next = nullptr;
            double due = target;
            for (TimedTaskQueue* queue : {&main, &idle, &fade}) {
                const auto at = queue->nextDueTime();
                if (at && *at <= due) {
                    due = *at;
                    next = queue;
                }
            }
            if (next == nullptr) {
                break;
            }
            clock.advanceTo(std::max(due, clock.now()));
            next->runOneDue(clock.now());
        }
        clock.advanceTo(target);
    }
    double elapsed() const { return clock.now() - 1000.0; }

    long count(const std::string& line) const {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), line);
    }
    long countStartingWith(const std::string& prefix) const {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    ManualClock clock{1000.0};
    TimedTaskQueue main{clock};
    TimedTaskQueue idle{clock};
    TimedTaskQueue fade{clock};
    OfflineAudioOutput output;
    test::RecordingHapticPerformer performer;
    test::CapturingLog log;
    test::InMemoryKeyValueStore store;
    test::ScriptedPermissionGate gate;
    test::RecordingAccessRequests requests;
    LoginItemService* loginItems = nullptr;
    test::ScriptedInputSource source;
    test::ScriptedContactFrameSource touchpad;
    test::ManualTimers timers{main};
    int quitCalls = 0;
    bool trayHosted = true;
    UpdaterFactory updaterFactory;     // empty: the delegate's unconfigured one
    std::vector<bool> trayMissingSeen; // the environment's flag at each settings window made
    test::RecordingStatusItem* statusItem = nullptr;
    std::vector<std::shared_ptr<test::WindowRecord>> settingsWindows;
    std::vector<std::shared_ptr<test::WindowRecord>> aboutWindows;
    std::vector<std::shared_ptr<test::WindowRecord>> onboardingWindows;
    OnboardingActions onboardingActions;

private:
    std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(DelegateTest, TrustedLaunchListensAtOnceWithoutOnboardingOrPoll) {
    launch(true);
    EXPECT_TRUE(delegate().detector().isRunning());
    EXPECT_EQ(touchpad.starts, 1);
    EXPECT_TRUE(onboardingWindows.empty());
    EXPECT_FALSE(delegate().trustTimerRunning());
    EXPECT_EQ(timers.created, 0);
    ASSERT_NE(statusItem, nullptr);
    EXPECT_EQ(statusItem->verdicts, std::vector<bool>{true});
    // Launch loaded the whole launch list and wired every input: a key press reaches the
    // typing voices through the detector's thread.
    for (const std::string_view name : launchSampleList()) {
        ASSERT_NE(delegate().pipeline().player().cachedBuffer(name), nullptr) << name;
    }
    source.push(RawKey{1, 30, 1}); // KEY_A down
    source.waitDispatched();
    EXPECT_EQ(delegate().pipeline().player().cursor(SoundCategory::typing), 1U);
}

TEST_F(DelegateTest, UntrustedLaunchShowsOnboardingPollsAndHearsNothing) {
    launch(false);
    EXPECT_FALSE(delegate().detector().isRunning());
    EXPECT_EQ(source.installs(), 0);
    EXPECT_EQ(touchpad.starts, 0);
    ASSERT_EQ(onboardingWindows.size(), 1U);
    EXPECT_TRUE(onboardingWindows[0]->visible);
    ASSERT_NE(statusItem, nullptr);
    EXPECT_EQ(statusItem->verdicts, std::vector<bool>{false});
    EXPECT_TRUE(delegate().trustTimerRunning());
    EXPECT_DOUBLE_EQ(timers.lastInterval, 1.5);
    EXPECT_DOUBLE_EQ(timers.lastTolerance, 0.75);
    // The poll only asks; nothing prompts on its own.
    runUntil(6.0);
    EXPECT_EQ(timers.ticks, 4);
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_FALSE(delegate().detector().isRunning());
}

TEST_F(DelegateTest, GrantingWhileOnboardingStartsCaptureAtTheNextTick) {
    launch(false);
    runUntil(1.6); // first tick at 1.5: still not trusted
    gate.trusted = true;
    runUntil(2.9);
    EXPECT_FALSE(delegate().detector().isRunning());
    runUntil(3.0); // second tick
    EXPECT_TRUE(delegate().detector().isRunning());
    EXPECT_EQ(touchpad.starts, 1);
    EXPECT_EQ(onboardingWindows[0]->closes, 1);
    EXPECT_FALSE(onboardingWindows[0]->visible);
    EXPECT_EQ(delegate().onboardingWindow(), nullptr);
    EXPECT_TRUE(onboardingWindows[0]->destroyed);
    EXPECT_FALSE(delegate().trustTimerRunning());
    EXPECT_EQ(statusItem->verdicts, (std::vector<bool>{false, true}));
    const int ticks = timers.ticks;
    runUntil(30.0);
    EXPECT_EQ(timers.ticks, ticks); // the poll is gone
}

TEST_F(DelegateTest, ActivationAfterGrantingStartsCaptureAtOnceAndNoTickFollows) {
    launch(false);
    runUntil(0.5);
    delegate().appDidBecomeActive(); // not trusted yet: nothing
    EXPECT_FALSE(delegate().detector().isRunning());
    gate.trusted = true;
    delegate().appDidBecomeActive();
    EXPECT_TRUE(delegate().detector().isRunning());
    EXPECT_EQ(onboardingWindows[0]->closes, 1);
    runUntil(10.0);
    EXPECT_EQ(timers.ticks, 0);
    EXPECT_EQ(source.installs(), 1);
    // Active again while listening: nothing restarts.
    delegate().appDidBecomeActive();
    EXPECT_EQ(source.installs(), 1);
    EXPECT_EQ(touchpad.starts, 1);
}

TEST_F(DelegateTest, ClosingOnboardingKeepsThePollRunning) {
    launch(false);
    onboardingWindows[0]->visible = false; // the user's close button
    gate.trusted = true;
    runUntil(1.5);
    EXPECT_TRUE(delegate().detector().isRunning());
}

TEST_F(DelegateTest, OnboardingButtonsRunTheGrantThenTheHelpPageAndQuit) {
    launch(false);
    ASSERT_TRUE(onboardingActions.openSettings);
    onboardingActions.openSettings();
    EXPECT_EQ(requests.calls, (std::vector<Call>{Call::pointer, Call::accessibilitySettings}));
    onboardingActions.quit();
    EXPECT_EQ(quitCalls, 1);
    // The status menu's warning item does the same as the button.
    requests.calls.clear();
    statusItem->actions.openAccessibility();
    EXPECT_EQ(requests.calls, (std::vector<Call>{Call::pointer, Call::accessibilitySettings}));
}

// What became of the pointer grant shows in the welcome window; a failure brings back a window
// the user had closed (the grant was asked for from the menu's warning), and the keyboard
// grant's outcome is not the welcome window's.
TEST_F(DelegateTest, GrantOutcomesShowInTheWelcomeWindowAndAFailureBringsItBack) {
    launch(false);
    ASSERT_TRUE(requests.observer);
    auto& window = *onboardingWindows[0];
    ASSERT_EQ(window.shows, 1);
    requests.observer({AccessGrant::pointer, AccessOutcome::waiting, {}});
    window.visible = false; // closed by the user while polkit asks
    requests.observer({AccessGrant::keyboard, AccessOutcome::noAgent, {}});
    EXPECT_EQ(window.outcomes.size(), 1U);
    EXPECT_EQ(window.shows, 1);
    requests.observer({AccessGrant::pointer, AccessOutcome::noAgent, {}});
    ASSERT_EQ(window.outcomes.size(), 2U);
    EXPECT_EQ(window.outcomes[1].outcome, AccessOutcome::noAgent);
    EXPECT_EQ(window.shows, 2);
    EXPECT_TRUE(window.visible);

    // Once listening, no window remains to tell: an outcome then changes nothing.
    gate.trusted = true;
    runUntil(1.5);
    ASSERT_TRUE(window.destroyed);
    requests.observer({AccessGrant::pointer, AccessOutcome::granted, {}});
    EXPECT_EQ(window.outcomes.size(), 2U);
}

struct KeyboardCase {
    const char* name;
    bool typingEnabled;
    bool keyboardsReadable;
    int expectedRequests;
};

void PrintTo(const KeyboardCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyboardRequest : public DelegateTest, public testing::WithParamInterface<KeyboardCase> {};

TEST_P(KeyboardRequest, IsMadeOnceIfTypingAndClosed) {
    const KeyboardCase c = GetParam();
    ASSERT_TRUE(store.set("typingEnabled", c.typingEnabled));
    launch(true, c.keyboardsReadable);
    delegate().startListening(); // again: no second request, still one detector of each kind
    delegate().appDidBecomeActive();
    EXPECT_EQ(requests.count(Call::keyboard), c.expectedRequests);
    EXPECT_EQ(delegate().didRequestInputMonitoring(), c.expectedRequests == 1);
    EXPECT_EQ(source.installs(), 1);
    EXPECT_EQ(touchpad.starts, 1);
    // Turning typing on later causes no request: nothing that runs while listening asks.
    delegate().settings().typingEnabled(true);
    delegate().appDidBecomeActive();
    delegate().systemDidWake();
    runUntil(1.0);
    EXPECT_EQ(requests.count(Call::keyboard), c.expectedRequests);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardRequest,
                         testing::Values(KeyboardCase{"typingOnClosed", true, false, 1},
                                         KeyboardCase{"typingOnGranted", true, true, 0},
                                         KeyboardCase{"typingOffClosed", false, false, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DelegateTest, KeyboardRequestWaitsForCaptureToStart) {
    launch(false);
    EXPECT_EQ(requests.count(Call::keyboard), 0);
    gate.trusted = true;
    runUntil(1.5);
    EXPECT_EQ(requests.count(Call::keyboard), 1);
}

TEST_F(DelegateTest, WakeWhileUntrustedSchedulesNothing) {
    launch(false);
    const std::size_t pending = main.pendingCount();
    delegate().systemDidWake();
    EXPECT_EQ(main.pendingCount(), pending);
    runUntil(1.0);
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 0);
    EXPECT_EQ(touchpad.stops, 0);
}

// The update check's wake rule runs at every wake, trusted or not (the updater decides whether a
// check is overdue).
class WakeCountingUpdater final : public UpdateChecker {
public:
    explicit WakeCountingUpdater(int& wakes) : wakes_(wakes) {}
    bool feedConfigured() const override { return true; }
    void checkForUpdates() override {}
    void systemDidWake() override { ++wakes_; }

private:
    int& wakes_;
};

TEST_F(DelegateTest, EveryWakeReachesTheUpdaterTrustedOrNot) {
    int wakes = 0;
    updaterFactory = [&wakes] { return std::make_unique<WakeCountingUpdater>(wakes); };
    launch(false);
    EXPECT_EQ(wakes, 0);
    delegate().systemDidWake();
    EXPECT_EQ(wakes, 1);
    gate.trusted = true;
    delegate().systemDidWake();
    EXPECT_EQ(wakes, 2);
    runUntil(5.0);
    EXPECT_EQ(wakes, 2);
}

TEST_F(DelegateTest, WakeRunsOnce0Point8SecondsLaterEvenIfTrustWentAway) {
    launch(true);
    runUntil(1.0);
    delegate().systemDidWake();
    gate.trusted = false; // not asked again when the step runs
    const int stopsBefore = touchpad.stops;
    runUntil(1.79);
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 0);
    EXPECT_EQ(touchpad.stops, stopsBefore);
    runUntil(1.8);
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 1);
    EXPECT_EQ(touchpad.stops, stopsBefore + 1);
    EXPECT_EQ(touchpad.starts, 2); // the touchpads enumerated afresh
    runUntil(20.0);
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 1);
    // A healthy detector was left alone and nothing claims a repair.
    EXPECT_EQ(source.installs(), 1);
    EXPECT_EQ(count(kReenabledLine), 0);
}

TEST_F(DelegateTest, WakeRestartsADeadSourceAndSaysSoOnce) {
    launch(true);
    source.failAfterDispatch = true; // the X connection dies with the next event
    source.push(RawKey{1, 30, 1});
    source.waitUninstalled();
    ASSERT_TRUE(delegate().detector().isRunning());
    ASSERT_FALSE(delegate().detector().hasSource());
    source.failAfterDispatch = false;
    delegate().systemDidWake();
    runUntil(0.8);
    EXPECT_EQ(count(kReenabledLine), 1);
    EXPECT_TRUE(delegate().detector().hasSource());
    EXPECT_EQ(source.installs(), 2);
    // A second wake with the source alive repairs nothing.
    delegate().systemDidWake();
    runUntil(1.6);
    EXPECT_EQ(count(kReenabledLine), 1);
    EXPECT_EQ(source.installs(), 2);
}

TEST_F(DelegateTest, WakeStartsADetectorThatNeverRan) {
    launch(false);
    gate.trusted = true;
    delegate().systemDidWake();
    runUntil(0.8); // before the poll's first tick at 1.5
    EXPECT_TRUE(delegate().detector().isRunning());
    EXPECT_EQ(count(kReenabledLine), 0);
    runUntil(1.5); // the tick still closes onboarding
    EXPECT_EQ(delegate().onboardingWindow(), nullptr);
    EXPECT_EQ(source.installs(), 1);
}

TEST_F(DelegateTest, TerminationStopsBothDetectorsOnce) {
    launch(true);
    delegate().applicationWillTerminate();
    EXPECT_FALSE(delegate().detector().isRunning());
    EXPECT_EQ(source.uninstalls(), 1);
    EXPECT_GE(touchpad.stops, 1);
    EXPECT_FALSE(delegate().pipeline().multitouch().isRunning());
    delegate().applicationWillTerminate();
    EXPECT_EQ(source.uninstalls(), 1);
}

TEST_F(DelegateTest, NothingStartsAgainAfterTermination) {
    launch(true);
    delegate().systemDidWake(); // its step is still queued when the application ends
    delegate().applicationWillTerminate();
    runUntil(1.0);
    delegate().appDidBecomeActive();
    EXPECT_FALSE(delegate().detector().isRunning());
    EXPECT_EQ(source.installs(), 1);
    EXPECT_EQ(touchpad.starts, 1);
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 0);
}

TEST_F(DelegateTest, TerminationWhileOnboardingDropsThePoll) {
    launch(false);
    delegate().applicationWillTerminate();
    EXPECT_FALSE(delegate().trustTimerRunning());
    gate.trusted = true;
    runUntil(5.0);
    EXPECT_EQ(timers.ticks, 0);
    EXPECT_EQ(source.installs(), 0);
}

TEST_F(DelegateTest, TerminationBeforeTrustStopsNothingThatRuns) {
    launch(false);
    delegate().applicationWillTerminate();
    EXPECT_EQ(source.installs(), 0);
    EXPECT_EQ(source.uninstalls(), 0);
}

TEST_F(DelegateTest, MasterOrDragOffStopsAPlayingLoopAndOnDoesNotRestartIt) {
    launch(true);
    for (auto setSwitch : {+[](AppSettings&s, bool on) { s.masterEnabled(on); },
                           +[](AppSettings&s, bool on) { s.dragEnabled(on); }}) {
        // A left-button drag, through the detector's thread as live input comes.
        source.push(RawButton{1, kLeftButton, true});
        source.push(RawMotion{1, 5, 0});
        source.waitDispatched();
        ASSERT_TRUE(delegate().pipeline().player().dragLoopPlaying());
        setSwitch(delegate().settings(), false);
        runUntil(elapsed() + 1.0); // the fade's steps
        EXPECT_FALSE(delegate().pipeline().player().dragLoopPlaying());
        setSwitch(delegate().settings(), true);
        runUntil(elapsed() + 1.0);
        EXPECT_FALSE(delegate().pipeline().player().dragLoopPlaying());
        source.push(RawButton{1, kLeftButton, false});
        source.waitDispatched();
        runUntil(elapsed() + 1.0);
    }
}

struct TestClickCase {
    const char* name;
    bool hapticsEnabled;
    bool scrollHaptics;
    bool pulse;
};

void PrintTo(const TestClickCase& c, std::ostream* out) {
    *out << c.name;
}

class TestClick : public DelegateTest, public testing::WithParamInterface<TestClickCase> {};

TEST_P(TestClick, SoundsAlwaysPulsesWithBothSwitches) {
    const TestClickCase c = GetParam();
    ASSERT_TRUE(store.set("masterEnabled", false));
    ASSERT_TRUE(store.set("scrollEnabled", false));
    ASSERT_TRUE(store.set("hapticsMasterEnabled", c.hapticsEnabled));
    ASSERT_TRUE(store.set("hapticsEnabled", c.scrollHaptics));
    ASSERT_TRUE(store.set("voice", std::string("Tok")));
    ASSERT_TRUE(store.set("volume", 0.25));
    launch(true);
    runUntil(1.0);
    const std::size_t before = delegate().pipeline().player().cursor(SoundCategory::scroll);
    delegate().environment().invokeTestClick();
    runUntil(1.0); // the pulse is posted to the main queue
    EXPECT_EQ(delegate().pipeline().player().cursor(SoundCategory::scroll), before + 1);
    EXPECT_FLOAT_EQ(delegate().pipeline().player().submixerVolume(SoundCategory::scroll), 0.25F);
    EXPECT_EQ(performer.performed().size(), c.pulse ? 1U : 0U);
    // A second click within 0.045 s sounds without a pulse.
    runUntil(1.02);
    delegate().environment().invokeTestClick();
    runUntil(1.02);
    EXPECT_EQ(delegate().pipeline().player().cursor(SoundCategory::scroll), before + 2);
    EXPECT_EQ(performer.performed().size(), c.pulse ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestClick,
                         testing::Values(TestClickCase{"bothOn", true, true, true},
                                         TestClickCase{"masterHapticsOff", false, true, false},
                                         TestClickCase{"scrollHapticsOff", true, false, false},
                                         TestClickCase{"bothOff", false, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DelegateTest, VoicePreviewUsesTheSnapshotsVolumeOfThatMoment) {
    launch(true);
    runUntil(1.0);
    delegate().settings().masterEnabled(false);
    delegate().settings().volume(0.3);
    delegate().environment().invokePreviewVoice(Voice::wub); // the refresh has not run yet
    EXPECT_FLOAT_EQ(delegate().pipeline().player().submixerVolume(SoundCategory::scroll), 0.8F);
    runUntil(1.0);
    delegate().environment().invokePreviewVoice(Voice::wub);
    EXPECT_FLOAT_EQ(delegate().pipeline().player().submixerVolume(SoundCategory::scroll), 0.3F);
    EXPECT_EQ(delegate().pipeline().player().cursor(SoundCategory::scroll), 2U);
    EXPECT_TRUE(performer.performed().empty());

    delegate().environment().invokePreviewSample("mclick_standard_1", SoundCategory::mouse, 0.5F);
    EXPECT_EQ(delegate().pipeline().player().cursor(SoundCategory::mouse), 1U);
    EXPECT_FLOAT_EQ(delegate().pipeline().player().submixerVolume(SoundCategory::mouse), 0.5F);
}

TEST_F(DelegateTest, BridgeOpensSettingsChecksUpdatesAndRestoresDefaults) {
    launch(true);
    delegate().environment().invokeOpenSettings();
    delegate().environment().invokeOpenSettings();
    ASSERT_EQ(settingsWindows.size(), 1U); // created once, shown twice
    EXPECT_EQ(settingsWindows[0]->shows, 2);
    statusItem->actions.openAbout();
    statusItem->actions.openAbout();
    ASSERT_EQ(aboutWindows.size(), 1U);
    EXPECT_EQ(aboutWindows[0]->shows, 2);
    statusItem->actions.openSettings();
    EXPECT_EQ(settingsWindows.size(), 1U);
    EXPECT_EQ(settingsWindows[0]->shows, 3);

    delegate().environment().invokeCheckForUpdates();
    EXPECT_EQ(count("[Purlo] Update feed not configured yet — skipping check."), 1);

    delegate().settings().volume(0.1);
    delegate().environment().invokeRestoreDefaults();
    EXPECT_DOUBLE_EQ(delegate().settings().volume(), 0.8);
    statusItem->actions.quit();
    EXPECT_EQ(quitCalls, 1);
}

TEST_F(DelegateTest, WithoutATrayHostSettingsOpensAtLaunchUntilATrayAppears) {
    trayHosted = false;
    launch(true);
    ASSERT_EQ(settingsWindows.size(), 1U);
    EXPECT_EQ(settingsWindows[0]->shows, 1);
    EXPECT_TRUE(delegate().detector().isRunning());
    // The window is told why it opened: it says how to get a tray.
    EXPECT_EQ(trayMissingSeen, std::vector<bool>{true});
    // The window offers Quit, since no menu does.
    delegate().environment().invokeQuit();
    EXPECT_EQ(quitCalls, 1);
    // A tray comes up later (the panel started after Kivo): the windows hear it once.
    ASSERT_NE(delegate().environment().trayHostAppeared, nullptr);
    int heard = 0;
    const Subscription subscription =
        delegate().environment().trayHostAppeared->subscribe([&] { ++heard; });
    statusItem->actions.hostAppeared();
    statusItem->actions.hostAppeared();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(delegate().environment().trayHostMissing);

    trayHosted = true;
    settingsWindows.clear();
    trayMissingSeen.clear();
    launch(true);
    EXPECT_TRUE(settingsWindows.empty());
    delegate().openSettingsWindow();
    EXPECT_EQ(trayMissingSeen, std::vector<bool>{false});
}

TEST_F(DelegateTest, BridgeCallbacksDoNothingOnceTheDelegateIsGone) {
    launch(true);
    const AppEnvironment environment = delegate().environment(); // copies of the callbacks
    const StatusItemActions actions = statusItem->actions;
    delegate().systemDidWake();
    launch(true); // replaces (destroys) the first delegate
    environment.invokeTestClick();
    environment.invokeOpenSettings();
    environment.invokeRestoreDefaults();
    actions.openAbout();
    EXPECT_TRUE(settingsWindows.empty());
    EXPECT_TRUE(aboutWindows.empty());
    runUntil(2.0); // the first delegate's wake step: dropped
    EXPECT_EQ(countStartingWith("[Purlo] Audio output changed"), 0);
}

TEST_F(DelegateTest, FirstLaunchRegistersTheLoginItemOnceAndMarksItDone) {
    test::FakeLoginItemService items;
    loginItems = &items;
    launch(true);
    EXPECT_EQ(items.changes().size(), 1U);
    const auto didSetup = store.readBool("didSetupLoginItem");
    EXPECT_EQ(didSetup.lookup, KeyValueStore::Lookup::found);
    EXPECT_TRUE(didSetup.value);
    launch(true);
    EXPECT_EQ(items.changes().size(), 1U);
}

TEST_F(DelegateTest, WithoutALoginItemServiceTheFirstRunIsNotMarkedDone) {
    launch(true);
    EXPECT_EQ(store.readBool("didSetupLoginItem").lookup, KeyValueStore::Lookup::absent);
}

} // namespace
} // namespace kivo
