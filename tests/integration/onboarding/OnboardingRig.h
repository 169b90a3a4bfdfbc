#pragma once

// The application as a user without input access launches it on a real X server: the real
// delegate on Qt's main loop and the monotonic clock, offline audio, scripted input sources, no
// tray, and the real onboarding window. The permission gate, the access requests, the timers and
// the quit path are the test's.

#include "ScriptedInputSource.h"
#include "app/delegate/AppDelegate.h"
#include "app/onboarding/OnboardingWindow.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/system/MonotonicClock.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <QDialog>
#include <QPointer>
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
            .packsDir = {},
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

} // namespace kivo::test
