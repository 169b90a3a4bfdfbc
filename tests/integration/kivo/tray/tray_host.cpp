// A desktop panel's tray host reduced to the protocol: owns org.kde.StatusNotifierWatcher and
// a host name on the session bus and accepts every item, so the real kivo sees a tray and runs
// tray-only (no settings window at launch). Not a test: the tray benchmarks run it beside kivo.
// Prints "ready" once the names are owned; runs until it is killed.
#include "StatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kivo::test::StatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    if (!watcher.registered()) {
        std::fprintf(stderr, "tray host: cannot own org.kde.StatusNotifierWatcher\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
