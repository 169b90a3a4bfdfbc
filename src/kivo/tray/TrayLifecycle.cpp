#include "kivo/tray/TrayLifecycle.h"

#include "app/quiet/FocusWatchers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMetaObject>
#include <QScreen>
#include <optional>
#include <string>

namespace kivo::cli {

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

TrayLifecycle::TrayLifecycle(QApplication& app, AppDelegate& delegate, SingleInstance& instance,
                             PackLibrary& packs)
    : instance_(instance),
      sleepWatcher_(QDBusConnection::systemBus(), [&delegate] { delegate.systemDidWake(); }),
      settingsControl_(delegate.settings()) {
    // A pack removed (or imported again) while Kivo runs: the selection follows at once instead
    // of playing the removed pack from memory until the next launch.
    if (TypingPackLoader* loader = delegate.pipeline().packLoader()) {
        packsConnection_ = QObject::connect(&packs, &PackLibrary::packsChanged, &packs,
                                            [loader] { loader->recheck(); });
    }

    // Becoming active re-checks the gate, waking repairs input and sound (the sleep watcher),
    // and every way of ending (a signal, the session's end, Quit) leaves through aboutToQuit.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             delegate.appDidBecomeActive();
                         }
                     });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [&delegate] { delegate.applicationWillTerminate(); });

    // The session-bus control (kivo ctl, desktop shortcuts): the windows, the test click, the
    // settings, why Kivo is quiet and quitting, nothing else.
    if (KivoBusObject* bus = instance_.busObject()) {
        bus->setOpenSettings([&delegate] { delegate.openSettingsWindow(); });
        bus->setOpenAbout([&delegate] { delegate.openAboutWindow(); });
        // While the output is down: the line that says so (empty while it runs).
        const auto outageLine = [&delegate] {
            const std::optional<std::string> outage = delegate.pipeline().player().outageReason();
            if (!outage) {
                return QString();
            }
            return QStringLiteral("no sound: the sound server does not answer (%1); Kivo keeps "
                                  "trying and plays again once it is back")
                .arg(QString::fromStdString(*outage));
        };
        bus->setPlayTestClick([&delegate, outageLine] {
            if (delegate.environment().testClick) {
                delegate.environment().testClick();
            }
            // A click asked for while the output is down is dropped; say so instead of success.
            return outageLine();
        });
        bus->setSoundOutage(outageLine, delegate.environment().soundOutageChanged,
                            QDBusConnection::sessionBus());
        // Quit leaves the way every other ending does: the event loop returns, the detectors
        // stop (aboutToQuit) and the name is released on the way out. Queued, so the reply is
        // sent first and a Quit that came in during launch waits for the loop to run.
        bus->setQuit([] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                Qt::QueuedConnection);
        });
        bus->setSettingsControl(&settingsControl_, QDBusConnection::sessionBus());
        bus->setQuietState(&delegate.pipeline().quiet(), QDBusConnection::sessionBus());
        // KWin's script tells where the focus is; the watchers check that KWin sent it.
        bus->setFocusReports([&delegate](const QString& sender, const QString& applicationId,
                                         const QString& windowClass, bool fullScreen) {
            FocusWatchers* focus = delegate.environment().focus;
            return focus != nullptr &&
                   focus->kwinReport(sender, applicationId, windowClass, fullScreen);
        });
        bus->setInstallKWinScript([&delegate] {
            const auto& install = delegate.environment().installKWinScript;
            return install ? install()
                           : KWinScriptInstall{KWinScriptInstall::Outcome::noScript,
                                               "this Kivo has no KWin script to install"};
        });
    }
}

TrayLifecycle::~TrayLifecycle() {
    detachBus();
    QObject::disconnect(packsConnection_); // the loader goes with the delegate
}

void TrayLifecycle::detachBus() {
    if (KivoBusObject* bus = instance_.busObject()) {
        bus->setSettingsControl(nullptr, QDBusConnection::sessionBus());
        bus->setQuietState(nullptr, QDBusConnection::sessionBus());
        bus->setSoundOutage({}, nullptr, QDBusConnection::sessionBus());
        bus->setFocusReports({});
        bus->setInstallKWinScript({});
    }
}

} // namespace kivo::cli
