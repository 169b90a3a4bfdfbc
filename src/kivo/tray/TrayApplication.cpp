// The composition root of the tray application: the real adapters behind every port
// (TrayAdapters), the delegate over them (TrayDelegate), the Qt signals that drive its
// lifecycle (TrayLifecycle) and the watchers that make it quiet when it should be
// (QuietWatchers), in that order, then the event loop.
#include "kivo/tray/TrayApplication.h"

#include "app/delegate/AppDelegate.h"
#include "app/instance/SingleInstance.h"
#include "app/lifecycle/TerminationSignals.h"
#include "app/packs/PackLibrary.h"
#include "app/quiet/FocusWatchers.h"
#include "app/quiet/KWinScriptInstaller.h"
#include "kivo/ResourceDirectory.h"
#include "kivo/tray/DisplayStartup.h"
#include "kivo/tray/QuietWatchers.h"
#include "kivo/tray/TrayAdapters.h"
#include "kivo/tray/TrayDelegate.h"
#include "kivo/tray/TrayLifecycle.h"
#include "platform/linux/packs/PackStore.h"
#include "platform/linux/system/ProcessMemory.h"
#include "settings_ui/Translation.h"

#include <syslog.h>

#include <QApplication>
#include <QDBusConnection>
#include <optional>
#include <ostream>
#include <string>

namespace kivo::cli {

namespace {

// A line that ends the start, on stderr and in the system log: a Kivo started detached (`kivo
// settings`, the autostart entry) has no terminal, only the log.
void startFailed(const Context& context, const std::string& line) {
    context.err << "kivo: " << line << "\n";
    syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
}

} // namespace

int runTrayApplication(int argc, char** argv, const Context& context, TrayOptions options) {
    // Before any thread exists: the allocator's arenas are fixed at their first use.
    boundAllocator();
    if (!displayConfigured()) {
        startFailed(context, "no display to put the tray icon on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set); 'kivo demo' plays without one");
        return kExitFailure;
    }
    const auto resources = findResourceDirectory(context.executable, std::nullopt);
    if (!resources) {
        startFailed(context, resources.error());
        return kExitFailure;
    }

    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setOrganizationName(QStringLiteral("Kivo"));
    QApplication::setDesktopFileName(QStringLiteral("io.kivo.Kivo"));
    std::optional<QApplication> app;
    {
        const DisplayStartupMessages startup;
        app.emplace(argc, argv);
    }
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
        startFailed(context, instance.error().toStdString());
        return kExitFailure;
    }

    TrayAdapters adapters(*resources, context.executable);
    // An autostart entry that an earlier Kivo wrote has no TryExec, so it would try to start a
    // purged Kivo at every login.
    if (const auto updated = adapters.autostart.addTryExecToOwnEntry(); !updated) {
        adapters.log.write("Launch at Login entry not updated: " + updated.error());
    } else if (*updated) {
        adapters.log.write("Launch at Login entry updated: it now names its program in TryExec.");
    }
    // The imported sound packs, for the delegate's sound-pack loader, the windows and the bus.
    PackLibrary packs(defaultPacksDirectory(), adapters.log);
    AppDelegate delegate(trayDelegateSetup(adapters, *resources, packs));
    followDesktopWidth(*app, delegate.detector());
    // Password fields, applications and full screen: the watchers of the focus, reporting to the
    // delegate's quiet state until the end of the run. In the environment before the launch, so
    // that a settings window the launch opens has them too; started once the settings are read.
    FocusWatchers focus(delegate.settings(), delegate.pipeline().quiet(), adapters.log,
                        QDBusConnection::sessionBus(), FocusSession::fromEnvironment());
    delegate.environment().focus = &focus;
    delegate.environment().installKWinScript = [kwinScript = *resources / "kwin" / kKWinScriptName,
                                                &log = adapters.log] {
        KWinScriptInstall done =
            installKWinScript(kwinScript, userDataHome(), systemKWinScriptPorts());
        log.write(done.ok() ? "KWin script installed and running" +
                                  (done.detail.empty() ? std::string() : " (" + done.detail + ")")
                            : "KWin script not installed: " + done.detail);
        return done;
    };
    delegate.launch();
    focus.start();
    TrayLifecycle lifecycle(*app, delegate, instance, packs);
    // The system bus is the sleep watcher's connection too (one connection per process).
    QuietWatchers quiet(delegate, QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                        adapters.outputKind == SystemOutputKind::pipewire ? CaptureServer::pipewire
                                                                          : CaptureServer::pulse,
                        adapters.log);
    if (options.openSettings) {
        delegate.openSettingsWindow();
    }

    QApplication::exec();
    lifecycle.detachBus();
    delegate.applicationWillTerminate();
    return kExitOk;
}

} // namespace kivo::cli
