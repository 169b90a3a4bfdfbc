#pragma once

// The application as a user without input access launches it on a real X server: the real
// delegate on Qt's main loop and the monotonic clock, offline audio, scripted input sources, no
// tray, and the real onboarding window. The permission gate, the access requests, the timers and
// the quit path are the test's.

#include "XvfbServer.h"
#include "app/delegate/AppDelegate.h"
#include "app/onboarding/OnboardingWindow.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/system/MonotonicClock.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"
#include "support/kivo_test/ScriptedInputSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace kivo::test {

class OnboardingRig {
protected:
    // Creates and launches the delegate; the onboarding window it shows, or null when it showed
    // none. The gate and requests must outlive `delegate`.
    OnboardingWindow* launchDelegate(PermissionGate& gate, AccessRequests& requests,
                                     RepeatingTimerFactory makeTimer, std::function<void()> quit) {
        delegate = std::make_unique<AppDelegate>(AppDelegateSetup{
            .clock = clock,
            .mainQueue = mainQueue,
            .idleQueue = idle,
            .fadeQueue = fade,
            .log = log,
            .settingsFile = store,
            .audioOutput = output,
            .haptics = performer,
            .permissions = gate,
            .accessRequests = requests,
            .loginItems = nullptr,
            .inputSource = source,
            .touchpad = touchpad,
            .resourceDir = KIVO_RESOURCE_DIR,
            .randomSeed = 3,
            .packs = nullptr,
            .makeTimer = std::move(makeTimer),
            .quit = std::move(quit),
            .makeStatusItem = {},
            .makeSettingsWindow = {},
            .makeAboutWindow = {},
            .makeOnboardingWindow = makeOnboardingWindow,
            .makeUpdater = {},
        });
        delegate->launch();
        return dynamic_cast<OnboardingWindow*>(delegate->onboardingWindow());
    }

    MonotonicClock clock;
    QtMainQueue mainQueue;
    TimedTaskQueue idle{clock};
    TimedTaskQueue fade{clock};
    CapturingLog log;
    InMemoryKeyValueStore store;
    OfflineAudioOutput output;
    RecordingHapticPerformer performer;
    ScriptedInputSource source;
    ScriptedContactFrameSource touchpad;
    std::unique_ptr<AppDelegate> delegate;
    QPointer<QDialog> dialog;
};

// The test program's main: all tests on a private Xvfb through xcb, in one QApplication that
// stays up when its last window closes. `suite` names the program in its one error line.
inline int runOnPrivateXServer(int argc, char** argv, const char* suite) {
    XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "%s: Xvfb did not start\n", suite);
        return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace kivo::test
