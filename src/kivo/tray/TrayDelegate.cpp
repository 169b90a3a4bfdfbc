#include "kivo/tray/TrayDelegate.h"

#include "app/delegate/QtRepeatingTimer.h"
#include "app/menu/StatusItemController.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/updates/BuiltInUpdater.h"
#include "core/util/MainThread.h"
#include "core/util/Random.h"
#include "platform/linux/system/ProcessMemory.h"

#include <QCoreApplication>

namespace kivo::cli {

namespace {

// The typing tab's "Open Input Monitoring Settings": the keyboard grant while it is missing,
// the page that explains it once it is there.
OpenInputMonitoringSettings keyboardGrantHook(const AppServices& services) {
    return [&requests = services.accessRequests, &gate = services.permissions] {
        if (gate.canMonitorInput()) {
            requests.openInputMonitoringSettings();
        } else {
            requests.requestKeyboardAccess();
        }
    };
}

} // namespace

AppDelegateSetup trayDelegateSetup(TrayAdapters& adapters, const std::filesystem::path& resourceDir,
                                   PackLibrary& packs) {
    assertMainThread();
    return AppDelegateSetup{
        .clock = adapters.clock,
        .mainQueue = adapters.mainQueue,
        .idleQueue = adapters.idleQueue,
        .fadeQueue = adapters.fadeQueue,
        .log = adapters.log,
        .settingsFile = adapters.settingsFile,
        .audioOutput = *adapters.output,
        .haptics = adapters.haptics,
        .permissions = adapters.permissions,
        .accessRequests = adapters.accessRequests,
        .loginItems = &adapters.autostart,
        .inputSource = adapters.inputSource,
        .touchpad = adapters.touchpads,
        .resourceDir = resourceDir,
        .randomSeed = Random::fromSystemEntropy().next(),
        .packs = &packs,
        .makeTimer = makeQtRepeatingTimer,
        .quit = [] { QCoreApplication::quit(); },
        .makeStatusItem =
            [&iconDirectory = adapters.iconDirectory,
             &hosts = adapters.trayHosts](const AppServices& services, StatusItemActions actions) {
                return makeTrayStatusItem(services.settings, services.updater, services.loginItems,
                                          services.environment, services.log, std::move(actions),
                                          iconDirectory, &hosts);
            },
        .makeSettingsWindow =
            [&windows = adapters.windows](const AppServices& services) {
                return windows.makeSettingsWindow(services.settings, services.environment,
                                                  keyboardGrantHook(services));
            },
        .makeAboutWindow =
            [&windows = adapters.windows](const AppServices& services) {
                return windows.makeAboutWindow(services.settings, services.environment,
                                               keyboardGrantHook(services));
            },
        .makeOnboardingWindow = makeOnboardingWindow,
        .makeUpdater = [&log = adapters.log] { return createBuiltInUpdaterController(log); },
        .returnFreeMemory = &kivo::returnFreeMemory,
        .hapticTouchpadPresent = [&haptics =
                                      adapters.haptics] { return haptics.touchpadCount() > 0; },
    };
}

} // namespace kivo::cli
