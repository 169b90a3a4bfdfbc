// The composition root of the tray application: the real adapters behind every port, the
// delegate over them, and the Qt signals that drive its lifecycle.
#include "kivo/tray/TrayApplication.h"

#include "app/delegate/AppDelegate.h"
#include "app/delegate/QtRepeatingTimer.h"
#include "app/instance/SettingsControl.h"
#include "app/instance/SingleInstance.h"
#include "app/lifecycle/LogindSleepWatcher.h"
#include "app/lifecycle/TerminationSignals.h"
#include "app/menu/StatusItemController.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/packs/PacksFolderWatcher.h"
#include "app/permission/PolkitAccessRequests.h"
#include "app/updates/BuiltInUpdater.h"
#include "app/windows/SettingsUiModule.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/input/FirstAvailableInputSource.h"
#include "core/util/Random.h"
#include "kivo/ResourceDirectory.h"
#include "platform/linux/audio/SystemAudioOutput.h"
#include "platform/linux/autostart/XdgAutostartService.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "platform/linux/haptics/EvdevHapticPerformer.h"
#include "platform/linux/packs/PackStore.h"
#include "platform/linux/permission/DeviceAccessGate.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "platform/linux/system/MonotonicClock.h"
#include "platform/linux/system/SyslogLogSink.h"
#include "platform/linux/x11/XInput2Source.h"
#include "settings_ui/Translation.h"

#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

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

bool displayConfigured() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// While the application object opens the display, Qt's complaints are held back; if it gives
// up (a fatal message, after which it would abort) one clear line is printed and the process
// exits 1 instead.
QString gFirstQtComplaint;

void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const QString reason = gFirstQtComplaint.isEmpty() ? message : gFirstQtComplaint;
        std::fprintf(stderr, "kivo: cannot open the display (DISPLAY=%s, WAYLAND_DISPLAY=%s): %s\n",
                     display != nullptr ? display : "", wayland != nullptr ? wayland : "",
                     qPrintable(reason.trimmed()));
        std::fflush(stderr);
        _exit(kExitFailure);
    }
    if (gFirstQtComplaint.isEmpty() && type != QtDebugMsg && type != QtInfoMsg) {
        gFirstQtComplaint = message;
    }
}

// Keeps the input detector told the desktop's width in device pixels, so mouse sounds from
// relative-only input (evdev) are placed across the real desktop; follows screens coming,
// going and changing size.
void followDesktopWidth(QApplication& app, GlobalInputDetector& detector) {
    auto update = [&detector] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            detector.setDesktopWidth(screen->virtualGeometry().width() *
                                     screen->devicePixelRatio());
        }
    };
    auto watch = [update](QScreen* screen) {
        QObject::connect(screen, &QScreen::virtualGeometryChanged, screen, update);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    QObject::connect(&app, &QGuiApplication::screenAdded, &app, [update, watch](QScreen* screen) {
        watch(screen);
        update();
    });
    QObject::connect(&app, &QGuiApplication::screenRemoved, &app, update);
    update();
}

} // namespace

int runTrayApplication(int argc, char** argv, const Context& context, TrayOptions options) {
    if (!displayConfigured()) {
        context.err << "kivo: no display to put the tray icon on (neither DISPLAY nor "
                       "WAYLAND_DISPLAY is set); 'kivo demo' plays without one\n";
        return kExitFailure;
    }
    const auto resources = findResourceDirectory(context.executable, std::nullopt);
    if (!resources.directory.has_value()) {
        context.err << "kivo: " << resources.error << "\n";
        return kExitFailure;
    }

    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setOrganizationName(QStringLiteral("Kivo"));
    QApplication::setDesktopFileName(QStringLiteral("io.kivo.Kivo"));
    const QtMessageHandler previousHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    // An accessory application: no main window, and closing the last window does not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // From here a termination signal waits in the pipe until the event loop runs, then quits it
    // (a signal during launch no longer kills the process before the detectors are stopped).
    TerminationSignals terminationSignals([](int) { QCoreApplication::quit(); });
    // The windows' texts in the user's language where Kivo has a translation for it.
    installKivoTranslation();

    SingleInstance instance(QDBusConnection::sessionBus());
    switch (instance.claim()) {
    case SingleInstance::Role::first:
        break;
    case SingleInstance::Role::alreadyRunning:
        context.out << "kivo: Kivo is already running; asked it to show its settings" << std::endl;
        return kExitOk;
    case SingleInstance::Role::alreadyLocked:
        context.out << "kivo: Kivo is already running (" << instance.lockPath().toStdString()
                    << " is held)" << std::endl;
        return kExitOk;
    case SingleInstance::Role::failed:
        context.err << "kivo: " << instance.error().toStdString() << "\n";
        return kExitFailure;
    }

    SyslogLogSink log(stderr);
    MonotonicClock clock;
    QtMainQueue mainQueue;
    BackgroundTimerQueue idleQueue({"kivo.AudioIdle", 10, 1.0});
    BackgroundTimerQueue fadeQueue({"kivo.DragFade", 0, 0.0});
    QSettingsKeyValueStore settingsFile;
    const auto output = makeSystemAudioOutput(log);
    // Haptic touchpads found now and plugged in later (udev's monitor, on the main loop).
    haptics::EvdevHapticPerformer haptics(log);
    haptics.start();
    std::unique_ptr<QSocketNotifier> hapticHotplug;
    if (haptics.monitorFd() >= 0) {
        hapticHotplug =
            std::make_unique<QSocketNotifier>(haptics.monitorFd(), QSocketNotifier::Read);
        QObject::connect(hapticHotplug.get(), &QSocketNotifier::activated, hapticHotplug.get(),
                         [&haptics] { haptics.handleMonitorEvent(); });
    }
    DeviceAccessGate permissions;
    // The grants run the helper installed beside this executable through pkexec; their help
    // page is the one in the resource directory in use.
    PolkitAccessRequests accessRequests(
        log,
        {QStringLiteral("/usr/bin/pkexec"),
         PolkitAccessRequests::helperPathFor(QCoreApplication::applicationDirPath()),
         QString::fromStdString((*resources.directory / "help" / "input-access.html").string())});
    evdev::EvdevInputSource evdevSource({}, &log);
    XInput2Source x11Source;
    FirstAvailableInputSource inputSource({&evdevSource, &x11Source});
    evdev::EvdevContactFrameSource touchpads({}, &log);
    // The autostart entry starts the program at its path on disk, also after a package upgrade
    // replaced the file this process runs from.
    const auto running = XdgAutostartService::runningExecutable();
    XdgAutostartService autostart(running.error.empty() ? running.path : context.executable,
                                  AutostartLocations::fromEnvironment());
    const QString iconDirectory = QString::fromStdString((*resources.directory / "icons").string());
    // The settings and About windows come from their module, loaded on the first opening.
    SettingsUiModule windows(SettingsUiModule::pathFor(QCoreApplication::applicationDirPath()),
                             SettingsUiModule::thisBuild(), log);

    AppDelegate delegate(AppDelegateSetup{
        .clock = clock,
        .mainQueue = mainQueue,
        .idleQueue = idleQueue,
        .fadeQueue = fadeQueue,
        .log = log,
        .settingsFile = settingsFile,
        .audioOutput = *output,
        .haptics = haptics,
        .permissions = permissions,
        .accessRequests = accessRequests,
        .loginItems = &autostart,
        .inputSource = inputSource,
        .touchpad = touchpads,
        .resourceDir = *resources.directory,
        .randomSeed = Random::fromSystemEntropy().next(),
        .packsDir = defaultPacksDirectory(),
        .makeTimer = makeQtRepeatingTimer,
        .quit = [] { QCoreApplication::quit(); },
        .makeStatusItem =
            [&iconDirectory](const AppServices& services, StatusItemActions actions) {
                return makeTrayStatusItem(services.settings, services.updater, services.loginItems,
                                          services.environment, services.log, std::move(actions),
                                          iconDirectory);
            },
        .makeSettingsWindow =
            [&windows](const AppServices& services) {
                return windows.makeSettingsWindow(services.settings, services.environment,
                                                  keyboardGrantHook(services));
            },
        .makeAboutWindow =
            [&windows](const AppServices& services) {
                return windows.makeAboutWindow(services.settings, services.environment,
                                               keyboardGrantHook(services));
            },
        .makeOnboardingWindow = makeOnboardingWindow,
        .makeUpdater = [&log] { return createBuiltInUpdaterController(log); },
    });
    followDesktopWidth(app, delegate.detector());
    delegate.launch();
    // A pack removed (or imported again) while Kivo runs: the selection follows at once instead
    // of playing the removed pack from memory until the next launch.
    std::optional<PacksFolderWatcher> packsWatcher;
    if (TypingPackLoader* loader = delegate.pipeline().packLoader()) {
        packsWatcher.emplace(defaultPacksDirectory(), [loader] { loader->recheck(); });
    }

    // Lifecycle: becoming active re-checks the gate, waking repairs input and sound, and every
    // way of ending (a signal, the session's end, Quit) leaves through aboutToQuit.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             delegate.appDidBecomeActive();
                         }
                     });
    LogindSleepWatcher sleepWatcher(QDBusConnection::systemBus(),
                                    [&delegate] { delegate.systemDidWake(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // The session-bus control (kivo ctl, desktop shortcuts): the windows, the test click and
    // the settings, nothing else. A typingPack Set is checked against the packs folder as it
    // is at that moment, so a pack imported or removed since launch is seen.
    SettingsControl settingsControl(delegate.settings(), [](const std::string& id) {
        const auto packs = PackStore(defaultPacksDirectory()).list();
        return std::any_of(packs.begin(), packs.end(), [&id](const ListedPack& pack) {
            return pack.id == id && pack.problem.empty();
        });
    });
    if (KivoBusObject* bus = instance.busObject()) {
        bus->setOpenSettings([&delegate] { delegate.openSettingsWindow(); });
        bus->setOpenAbout([&delegate] { delegate.openAboutWindow(); });
        bus->setPlayTestClick([&delegate] {
            if (delegate.environment().testClick) {
                delegate.environment().testClick();
            }
        });
        bus->setSettingsControl(&settingsControl, QDBusConnection::sessionBus());
    }
    if (options.openSettings) {
        delegate.openSettingsWindow();
    }

    QApplication::exec();
    if (KivoBusObject* bus = instance.busObject()) {
        bus->setSettingsControl(nullptr, QDBusConnection::sessionBus());
    }
    delegate.applicationWillTerminate();
    return kExitOk;
}

} // namespace kivo::cli
