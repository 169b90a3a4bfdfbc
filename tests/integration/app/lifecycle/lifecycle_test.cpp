// Guards how the tray hears that it must end or that the machine woke: each termination signal
// becomes one main-loop call (and the old handlers come back afterwards), and only logind's own
// PrepareForSleep(false) counts as a wake — not the signal's start half, and not the same signal
// sent by another client of the bus.
#include "app/lifecycle/LogindSleepWatcher.h"
#include "app/lifecycle/TerminationSignals.h"
#include "support/kivo_test/PrivateBus.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <csignal>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Runs the event loop until `done` or 10 s have passed (a hang is the test's failure).
template <typename F> bool processUntil(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// A connection named `name` to the private bus that stands in for the system bus.
QDBusConnection connectTo(const test::PrivateBus& bus, const QString& name) {
    return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
}

void sendPrepareForSleep(QDBusConnection& bus, bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    ASSERT_TRUE(bus.send(signal));
}

// Blocks until `kivo` has read everything `from` sent before (the bus keeps one sender's
// messages in order), then lets the main loop deliver what was read.
void flush(QDBusConnection& from, const QDBusConnection& kivo) {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        kivo.baseService(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    ASSERT_NE(from.call(ping).type(), QDBusMessage::ErrorMessage);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

TEST(LogindSleepWatcher, CountsOnlyLogindsResumeHalf) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection logind = connectTo(bus, QStringLiteral("logind"));
    QDBusConnection stranger = connectTo(bus, QStringLiteral("stranger"));
    QDBusConnection kivo = connectTo(bus, QStringLiteral("kivo"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_EQ(logind.interface()->registerService(QStringLiteral("org.freedesktop.login1")).value(),
              QDBusConnectionInterface::ServiceRegistered);

    int wakes = 0;
    LogindSleepWatcher watcher(kivo, [&] { ++wakes; });
    ASSERT_TRUE(watcher.watching());

    sendPrepareForSleep(stranger, false); // not logind: ignored
    flush(stranger, kivo);
    EXPECT_EQ(wakes, 0);
    sendPrepareForSleep(logind, true); // going to sleep: not a wake
    flush(logind, kivo);
    EXPECT_EQ(wakes, 0);
    sendPrepareForSleep(logind, false); // resumed
    ASSERT_TRUE(processUntil([&] { return wakes >= 1; }));
    flush(logind, kivo);
    EXPECT_EQ(wakes, 1);
    for (const char* name : {"logind", "stranger", "kivo"}) {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }
}

TEST(LogindSleepWatcher, WithoutABusWatchesNothing) {
    LogindSleepWatcher watcher(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kivo-bus"),
                                      QStringLiteral("none")),
        [] {});
    EXPECT_FALSE(watcher.watching());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

std::vector<int> gPreviousHandlerRuns;
extern "C" void previousHandler(int number) {
    gPreviousHandlerRuns.push_back(number);
}

TEST(TerminationSignals, EachSignalBecomesOneMainLoopCallAndTheOldHandlersReturn) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(number, previousHandler);
    }
    {
        std::vector<int> received;
        TerminationSignals termination([&](int number) { received.push_back(number); });
        ASSERT_TRUE(termination.installed());
        for (int number : {SIGTERM, SIGINT, SIGHUP}) {
            raise(number);
            EXPECT_TRUE(received.empty() || received.back() != number); // not inline
            ASSERT_TRUE(processUntil([&] {
                return !received.empty() && received.back() == number;
            })) << number;
        }
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
        EXPECT_TRUE(gPreviousHandlerRuns.empty());
    }
    raise(SIGHUP);
    EXPECT_EQ(gPreviousHandlerRuns, std::vector<int>{SIGHUP});
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(number, SIG_DFL);
    }
}

} // namespace
} // namespace kivo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
