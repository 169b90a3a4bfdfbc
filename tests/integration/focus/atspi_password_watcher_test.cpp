// Guards the password-field watcher against the real accessibility stack: a private session
// bus whose org.a11y.Bus (at-spi-bus-launcher) starts the accessibility bus and the real
// at-spi2-registryd, and a GTK window under Xvfb and openbox with a plain and a password entry.
// The focus moving between them is what the watcher reports; the window quitting while its
// password entry has the focus ends the field; accessibility is turned on only when asked; and
// a session with no accessibility bus is said once and reports nothing.

#include "FocusRig.h"
#include "XvfbServer.h"
#include "platform/linux/a11y/AtspiPasswordWatcher.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/PrivateBus.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <cstdlib>
#include <vector>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

class AtspiPasswordWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        // The launcher the bus starts finds its display and puts its socket in these.
        for (const char* sub : {"home", "runtime"}) {
            std::filesystem::create_directories(dir.path() / sub);
        }
        std::filesystem::permissions(dir.path() / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("DISPLAY", xvfb.display().c_str(), 1);
        setenv("HOME", (dir.path() / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir.path() / "runtime").c_str(), 1);
        bus = std::make_unique<PrivateBus>(dir.path() / "bus.log");
        ASSERT_TRUE(bus->running());
        session = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(bus->address()), QStringLiteral("atspi-test")));
        ASSERT_TRUE(session->isConnected());
        openbox = startOpenbox(xvfb.display(), dir.path() / "home");
        ASSERT_NE(openbox, nullptr);
    }
    void TearDown() override {
        watcher.reset();
        session.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test"));
    }

    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", xvfb.display()},
                {"DBUS_SESSION_BUS_ADDRESS", bus->address()},
                {"HOME", (dir.path() / "home").string()},
                {"XDG_RUNTIME_DIR", (dir.path() / "runtime").string()},
                {"WAYLAND_DISPLAY", ""},
                {"GDK_BACKEND", "x11"}};
    }
    void startWatcher() {
        watcher = std::make_unique<AtspiPasswordWatcher>(
            *session, log, [this](bool on) { reports.push_back(on); });
        watcher->start();
        ASSERT_TRUE(serveUntil(
            [&] { return watcher->state() != AtspiPasswordWatcher::State::starting; }, 10s));
        ASSERT_EQ(watcher->state(), AtspiPasswordWatcher::State::following)
            << (log.lines().empty() ? "" : log.lines().front())
            << readWhole(dir.path() / "bus.log");
    }

    XvfbServer xvfb;
    TempDir dir;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> session;
    std::unique_ptr<ChildProcess> openbox;
    CapturingLog log;
    std::unique_ptr<AtspiPasswordWatcher> watcher;
    std::vector<bool> reports;
};

TEST_F(AtspiPasswordWatcherTest, FollowsTheFocusIntoAndOutOfAPasswordEntry) {
    startWatcher();
    PasswordWindow window(dir.path(), environment());
    ASSERT_TRUE(window.waitReady()) << window.output();

    ASSERT_TRUE(window.focus("password"));
    EXPECT_TRUE(serveUntil([&] { return watcher->passwordFocused(); })) << window.output();
    ASSERT_TRUE(window.focus("plain"));
    EXPECT_TRUE(serveUntil([&] { return !watcher->passwordFocused(); }));
    ASSERT_TRUE(window.focus("password"));
    EXPECT_TRUE(serveUntil([&] { return watcher->passwordFocused(); }));

    // The application ends while its password entry has the focus: no field any more.
    window.command("quit");
    EXPECT_TRUE(serveUntil([&] { return !watcher->passwordFocused(); }));
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(AtspiPasswordWatcherTest, TurnsAccessibilityOnOnlyWhenAsked) {
    startWatcher();
    serveUntil([] { return false; }, 300ms); // the first reading of IsEnabled
    EXPECT_FALSE(watcher->accessibilityEnabled());
    watcher->setAccessibilityEnabled(true);
    EXPECT_TRUE(serveUntil([&] { return watcher->accessibilityEnabled(); }));
    watcher->setAccessibilityEnabled(false);
    EXPECT_TRUE(serveUntil([&] { return !watcher->accessibilityEnabled(); }));
}

TEST(AtspiPasswordWatcherStart, WithoutASessionBusItSaysSoOnceAndReportsNothing) {
    CapturingLog log;
    std::vector<bool> reports;
    AtspiPasswordWatcher watcher(QDBusConnection(QStringLiteral("no-such-bus")), log,
                                 [&](bool on) { reports.push_back(on); });
    watcher.start();
    EXPECT_EQ(watcher.state(), AtspiPasswordWatcher::State::unavailable);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "[Purlo] Password fields: the accessibility bus cannot be reached (there is no "
                  "session bus) — typing in password fields sounds like any typing; known "
                  "password prompts stay quiet."}));
}

} // namespace
} // namespace kivo::test
