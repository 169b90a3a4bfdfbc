#include "kivo/tray/DisplayStartup.h"

#include "core/util/MainThread.h"
#include "kivo/Context.h"

#include <syslog.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace kivo::cli {

namespace {

QString gFirstQtComplaint;

void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const QString reason = gFirstQtComplaint.isEmpty() ? message : gFirstQtComplaint;
        const QString line =
            QStringLiteral("cannot open the display (DISPLAY=%1, WAYLAND_DISPLAY=%2): %3")
                .arg(QString::fromLocal8Bit(display != nullptr ? display : ""),
                     QString::fromLocal8Bit(wayland != nullptr ? wayland : ""), reason.trimmed());
        std::fprintf(stderr, "kivo: %s\n", qPrintable(line));
        std::fflush(stderr);
        // A Kivo started detached (`kivo settings`, the autostart entry) has only the log.
        syslog(LOG_USER | LOG_ERR, "%s", qPrintable(line));
        _exit(kExitFailure);
    }
    if (gFirstQtComplaint.isEmpty() && type != QtDebugMsg && type != QtInfoMsg) {
        gFirstQtComplaint = message;
    }
}

} // namespace

bool displayConfigured() {
    assertMainThread();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

DisplayStartupMessages::DisplayStartupMessages()
    : previous_(qInstallMessageHandler(startupMessageHandler)) {}

DisplayStartupMessages::~DisplayStartupMessages() {
    assertMainThread();
    qInstallMessageHandler(previous_);
}

} // namespace kivo::cli
