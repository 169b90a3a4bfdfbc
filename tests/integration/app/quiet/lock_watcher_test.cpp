// Guards the lock-screen watcher against logind's and the screensavers' real announcements:
// LockedHint and Active, with their values or by invalidation, for a Kivo inside a session and
// one started outside it; a screensaver's ActiveChanged and its state at start, taken only from
// the owner of its name and dropped when it leaves the bus; and a machine without logind, which
// gets one log line and keeps the screensaver.
#include "FakeLogind.h"
#include "app/quiet/LockWatcher.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <atomic>
#include <memory>

namespace kivo {
namespace {

using test::FakeLogind;

// Runs the event loop until `done` or 10 s have passed (a hang is the test's failure).
template <typename F> bool processUntil(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Lets the loop run a little: for checking that something does not happen.
void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A desktop's screensaver as it runs: GetActive, and ActiveChanged on a change, under its
// service name and the same name as the interface (org.freedesktop.ScreenSaver unless told).
class FakeScreensaver final : public QDBusVirtualObject {
public:
    FakeScreensaver(const std::string& address, const QString& name, bool active,
                    const QString& service = QStringLiteral("org.freedesktop.ScreenSaver"),
                    const QString& path = QStringLiteral("/org/freedesktop/ScreenSaver"))
        : name_(name), bus_(QDBusConnection::connectToBus(QString::fromStdString(address), name)),
          service_(service), path_(path), active_(active) {
        registered_ = bus_.registerVirtualObject(path_, this) &&
                      bus_.interface()->registerService(service_).value() ==
                          QDBusConnectionInterface::ServiceRegistered;
    }
    ~FakeScreensaver() override {
        bus_.unregisterObject(path_);
        QDBusConnection::disconnectFromBus(name_);
    }
    FakeScreensaver(const FakeScreensaver&) = delete;
    FakeScreensaver& operator=(const FakeScreensaver&) = delete;
    bool registered() const { return registered_; }

    void setActive(bool active) {
        active_ = active;
        announce(bus_, active);
    }
    // The signal as any client can send it.
    void announce(QDBusConnection& from, bool active) const {
        QDBusMessage signal =
            QDBusMessage::createSignal(path_, service_, QStringLiteral("ActiveChanged"));
        signal << active;
        from.send(signal);
    }
    void leave() { bus_.interface()->unregisterService(service_); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("GetActive")) {
            return false;
        }
        connection.send(message.createReply(QVariant(active_.load())));
        return true;
    }

private:
    QString name_;
    QDBusConnection bus_;
    QString service_;
    QString path_;
    std::atomic<bool> active_;
    bool registered_ = false;
};

class LockWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(systemBus.running());
        ASSERT_TRUE(sessionBus.running());
    }
    void TearDown() override {
        watcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-system"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-session"));
    }

    void startWatcher() {
        watcher = std::make_unique<LockWatcher>(
            QDBusConnection::connectToBus(QString::fromStdString(systemBus.address()),
                                          QStringLiteral("kivo-system")),
            QDBusConnection::connectToBus(QString::fromStdString(sessionBus.address()),
                                          QStringLiteral("kivo-session")),
            quiet, log);
    }
    bool locked() const { return quiet.has(QuietReason::screenLocked); }
    bool elsewhere() const { return quiet.has(QuietReason::otherSession); }

    test::PrivateBus systemBus;
    test::PrivateBus sessionBus;
    test::RecordingSoundPlayer player;
    QuietState quiet{player};
    test::CapturingLog log;
    std::unique_ptr<LockWatcher> watcher;
};

TEST_F(LockWatcherTest, FollowsLockedHintAndActiveHoweverLogindAnnouncesThem) {
    struct Case {
        const char* name;
        FakeLogind::Knows knows;
        FakeLogind::Announce announce;
    };
    const Case cases[] = {
        {"in the session", FakeLogind::Knows::process, FakeLogind::Announce::withValue},
        {"started outside any session", FakeLogind::Knows::onlyTheUsersDisplay,
         FakeLogind::Announce::withValue},
        {"announced by invalidation", FakeLogind::Knows::process,
         FakeLogind::Announce::byInvalidation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLogind logind(systemBus.address(), c.knows);
        ASSERT_TRUE(logind.ready());
        startWatcher();
        ASSERT_TRUE(processUntil([&] {
            return watcher->logindState() == LockWatcher::LogindState::following;
        })) << toString(watcher->logindState());
        EXPECT_EQ(watcher->sessionPath(), QString::fromLatin1(FakeLogind::sessionPath));
        settle();
        EXPECT_TRUE(quiet.reasons().empty());

        logind.setLocked(true, c.announce);
        ASSERT_TRUE(processUntil([&] { return locked(); }));
        EXPECT_EQ(quiet.reasons().front().scope, QuietScope::everything());
        logind.setLocked(false, c.announce);
        ASSERT_TRUE(processUntil([&] { return !locked(); }));

        // Another user's session in front: quiet until ours is back.
        logind.setActive(false, c.announce);
        ASSERT_TRUE(processUntil([&] { return elsewhere(); }));
        EXPECT_FALSE(locked());
        logind.setActive(true, c.announce);
        ASSERT_TRUE(processUntil([&] { return !elsewhere(); }));
        EXPECT_TRUE(log.lines().empty());
        watcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-system"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-session"));
    }
}

TEST_F(LockWatcherTest, ASessionLockedAtLaunchIsQuietFromTheStart) {
    FakeLogind logind(systemBus.address(), FakeLogind::Knows::process, true, /*locked=*/true);
    ASSERT_TRUE(logind.ready());
    startWatcher();
    ASSERT_TRUE(processUntil([&] { return locked(); }));
    watcher.reset();
    EXPECT_TRUE(quiet.reasons().empty()) << "a watcher that goes takes its reasons along";
}

TEST_F(LockWatcherTest, TheScreensaverCountsOnlyFromItsOwnerAndUntilItLeaves) {
    FakeLogind logind(systemBus.address(), FakeLogind::Knows::process);
    ASSERT_TRUE(logind.ready());
    FakeScreensaver saver(sessionBus.address(), QStringLiteral("screensaver"), /*active=*/true);
    ASSERT_TRUE(saver.registered());
    startWatcher();
    // Active already when Kivo starts: asked, not waited for.
    ASSERT_TRUE(processUntil([&] { return locked(); }));

    saver.setActive(false);
    ASSERT_TRUE(processUntil([&] { return !locked(); }));
    // Anyone else sending the same signal is not the screensaver.
    QDBusConnection stranger = QDBusConnection::connectToBus(
        QString::fromStdString(sessionBus.address()), QStringLiteral("stranger"));
    saver.announce(stranger, true);
    settle();
    EXPECT_FALSE(locked());

    saver.setActive(true);
    ASSERT_TRUE(processUntil([&] { return locked(); }));
    // A screensaver that leaves the bus (it crashed, the desktop ended) holds no lock.
    saver.leave();
    ASSERT_TRUE(processUntil([&] { return !locked(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}

// GNOME, Cinnamon, MATE and Xfce lock with a screensaver of their own name; each counts as the
// freedesktop one does, and the screen is locked while any of them says it is active.
TEST_F(LockWatcherTest, EveryDesktopsScreensaverCountsAndAnyActiveOneLocks) {
    FakeLogind logind(systemBus.address(), FakeLogind::Knows::process);
    ASSERT_TRUE(logind.ready());
    FakeScreensaver freedesktop(sessionBus.address(), QStringLiteral("freedesktop"), false);
    ASSERT_TRUE(freedesktop.registered());
    const std::vector<std::pair<QString, QString>> desktops = {
        {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")},
        {QStringLiteral("org.cinnamon.ScreenSaver"), QStringLiteral("/org/cinnamon/ScreenSaver")},
        {QStringLiteral("org.mate.ScreenSaver"), QStringLiteral("/org/mate/ScreenSaver")},
        {QStringLiteral("org.xfce.ScreenSaver"), QStringLiteral("/org/xfce/ScreenSaver")},
    };
    for (const auto& [service, path] : desktops) {
        SCOPED_TRACE(service.toStdString());
        {
            // Active already at start: asked, and followed through its signal.
            FakeScreensaver saver(sessionBus.address(), QStringLiteral("saver"), true, service,
                                  path);
            ASSERT_TRUE(saver.registered());
            startWatcher();
            ASSERT_TRUE(processUntil([&] { return locked(); }));
            saver.setActive(false);
            ASSERT_TRUE(processUntil([&] { return !locked(); }));
            saver.setActive(true);
            ASSERT_TRUE(processUntil([&] { return locked(); }));
            // The freedesktop one going inactive does not unlock what this one holds.
            freedesktop.setActive(false);
            settle();
            EXPECT_TRUE(locked());
            saver.setActive(false);
            ASSERT_TRUE(processUntil([&] { return !locked(); }));
        }
        watcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-system"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo-session"));
    }
}

TEST_F(LockWatcherTest, WithoutLogindOneLineAndTheScreensaverStillWorks) {
    FakeScreensaver saver(sessionBus.address(), QStringLiteral("screensaver"), false);
    ASSERT_TRUE(saver.registered());
    startWatcher(); // no logind on the system bus
    ASSERT_TRUE(processUntil(
        [&] { return watcher->logindState() == LockWatcher::LogindState::unavailable; }));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("[Purlo] Lock screen: logind not followed (no logind session (", 0),
              0U)
        << lines[0];
    saver.setActive(true);
    ASSERT_TRUE(processUntil([&] { return locked(); }));
    EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(LockWatcherTest, WithoutASystemBusOneLine) {
    watcher = std::make_unique<LockWatcher>(QDBusConnection(QStringLiteral("none")),
                                            QDBusConnection(QStringLiteral("none")), quiet, log);
    EXPECT_EQ(watcher->logindState(), LockWatcher::LogindState::unavailable);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[Purlo] Lock screen: logind not followed (no system bus); Kivo is "
                               "quiet on the lock screen only where the desktop's screensaver "
                               "says it is active."}));
    EXPECT_TRUE(quiet.reasons().empty());
}

} // namespace
} // namespace kivo
