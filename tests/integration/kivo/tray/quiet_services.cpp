// Not a test: the quiet tests' logind and GameMode for the tray benchmarks, so a measured kivo
// runs every quiet watcher against something that answers. The logind owns its name on the bus
// at argv[1] (a stand-in system bus) and says this session is unlocked and in front; GameMode,
// on the session bus, counts no game. Prints "ready" once both own their names, then runs until
// SIGTERM or SIGINT. Usage: kivo_quiet_services SYSTEM_BUS_ADDRESS
#include "FakeGameMode.h"
#include "FakeLogind.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (argc != 2 || session == nullptr) {
        std::cerr << "usage: kivo_quiet_services SYSTEM_BUS_ADDRESS (with a session bus)\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    const kivo::test::FakeLogind logind(argv[1], kivo::test::FakeLogind::Knows::process);
    const kivo::test::FakeGameMode gamemode(session, QStringLiteral("quiet-services"));
    if (!logind.ready() || !gamemode.registered()) {
        std::cerr << "kivo_quiet_services: logind " << (logind.ready() ? "ready" : "failed")
                  << ", GameMode " << (gamemode.registered() ? "registered" : "failed") << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}
