// `kivo settings`: the desktop entry's "Settings" action. Shows the running Kivo's settings
// window; when none runs, starts Kivo detached from the terminal (its own session, stdio on
// /dev/null: its lines go to the system log) and returns once Kivo is on the session bus and
// was asked for the window. Without a session bus there is no one to hand the window to later:
// Kivo then runs in this process, as `kivo` does, with its settings open.
#include "app/instance/KivoDBusAdaptor.h"
#include "kivo/cli/Command.h"
#include "kivo/cli/DetachedStart.h"
#include "kivo/tray/DisplayStartup.h"
#include "kivo/tray/TrayApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace kivo::cli {

namespace {

constexpr int kCallTimeoutMs = 5000;
// How long a Kivo started here may take to come up on the bus (it loads its sounds first).
constexpr int kStartWaitMs = 20000;
constexpr const char* kWhereItsLinesGo =
    "its messages are in the system log (journalctl --user -t kivo)";

// Whether this session has a bus to find a running Kivo on, asked before any Qt object exists.
bool sessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && runtime[0] != '\0' &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

bool kivoOnBus(const QDBusConnection& bus) {
    return bus.interface()->isServiceRegistered(QString::fromLatin1(kKivoBusName)).value();
}

// Asks the running Kivo for its settings window; the error text, empty when it answered.
// timeoutMs: a Kivo that was just started answers only once its launch is done.
std::string askForSettings(const QDBusConnection& bus, int timeoutMs) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kKivoBusName), QString::fromLatin1(kKivoObjectPath),
        QString::fromLatin1(kKivoInterface), QStringLiteral("OpenSettings"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage().toStdString()
                                                      : std::string();
}

int runSettings(const Arguments&, const Context& context) {
    char name[] = "kivo";
    char* argv[] = {name, nullptr};
    if (!sessionBusConfigured()) {
        return runTrayApplication(1, argv, context, {.openSettings = true});
    }
    int argc = 1;
    QCoreApplication app(argc, argv);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        context.err << "kivo: cannot reach the session bus: "
                    << bus.lastError().message().toStdString() << "\n";
        return kExitFailure;
    }
    // A Kivo started here is on the bus before its launch ends and answers only after it: on a
    // slow or loaded machine that can take longer than a running Kivo's answer, so the call then
    // waits as long as the start itself may.
    int callTimeoutMs = kCallTimeoutMs;
    if (!kivoOnBus(bus)) {
        callTimeoutMs = kStartWaitMs;
        if (!displayConfigured()) {
            context.err << "kivo: no display to show the settings window on (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set)\n";
            return kExitFailure;
        }
        const DetachedProcess kivo = startDetached(context.executable, {"kivo"});
        if (kivo.pid < 0) {
            context.err << "kivo: cannot start " << context.executable.string() << ": "
                        << kivo.error << "\n";
            return kExitFailure;
        }
        QElapsedTimer waited;
        waited.start();
        while (!kivoOnBus(bus)) {
            if (const auto status = endedStatus(kivo.pid)) {
                context.err << "kivo: Kivo ended as it started (exit status " << *status << "); "
                            << kWhereItsLinesGo << "\n";
                return kExitFailure;
            }
            if (waited.elapsed() > kStartWaitMs) {
                context.err << "kivo: Kivo (pid " << kivo.pid << ") is not up after "
                            << kStartWaitMs / 1000 << " s; " << kWhereItsLinesGo << "\n";
                return kExitFailure;
            }
            QThread::msleep(50);
        }
        context.out << "kivo: started Kivo in the background (pid " << kivo.pid << ")" << std::endl;
    }
    // A Kivo that is still launching opens the window once its launch is done.
    if (const std::string error = askForSettings(bus, callTimeoutMs); !error.empty()) {
        context.err << "kivo: Kivo did not answer OpenSettings: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "settings",
    "",
    "open the settings window (of the running Kivo, or start Kivo in the background)",
    0,
    0,
    {
        {"--help", "", "describe this command"},
    },
    runSettings,
    {},
}};

} // namespace

} // namespace kivo::cli
