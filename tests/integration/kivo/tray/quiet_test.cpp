// Guards the quiet reasons as a user meets them in the real kivo under Xvfb, with sound on a
// null sink's monitor: keys typed with XTest are heard, silent while the test's own logind (on a
// private system bus) says the session is locked or not in front, and heard again on the first
// press after; a left-button drag held through the lock falls silent at once and its ambience
// comes back when the pointer moves after it, and a drop released on the lock screen is never
// heard later. Meanwhile the tray menu starts with the reason's disabled line, the bus's
// QuietReasons holds it (announced by PropertiesChanged) and `kivo ctl status` prints it. With
// "Quiet while a game runs" on, a GameMode of the test's own on the session bus does the same
// while a game is registered, and switching the setting off ends the quiet at once. With "Quiet
// during calls" on, parecord from a microphone's stand-in (a null source) makes typing silent —
// clicks too once the scope is "everything" — while the suite's own recording of the sink's
// monitor, running all along, never counts.

#include "FakeGameMode.h"
#include "FakeLogind.h"
#include "TrayTestRig.h"
#include "XTestInjector.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <thread>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

// Every QuietReasons value announced by PropertiesChanged, in order.
class ReasonsAnnouncements final : public QObject {
    Q_OBJECT
public:
    explicit ReasonsAnnouncements(QDBusConnection& bus) {
        bus.connect(QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
                    QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(changed(QString, QVariantMap, QStringList)));
    }
    std::vector<QStringList> seen;

public slots:
    void changed(const QString&, const QVariantMap& values, const QStringList&) {
        if (values.contains(QStringLiteral("QuietReasons"))) {
            seen.push_back(values.value(QStringLiteral("QuietReasons")).toStringList());
        }
    }
};

class KivoQuiet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        ASSERT_TRUE(systemBus.running());
        bus = connectToDesktopBus(desktop, QStringLiteral("quiet-test"));
        ASSERT_TRUE(bus->isConnected()) << bus->lastError().message().toStdString();
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered());
        announcements = std::make_unique<ReasonsAnnouncements>(*bus);
        markLoginItemSetUp(desktop);
    }

    void TearDown() override {
        kivo.reset();
        announcements.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("quiet-test"));
    }

    std::map<std::string, std::string> environment() const {
        auto env = desktop.sessionEnvironment();
        env["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus.address();
        return env;
    }
    std::string kivoLog() const { return readAll(desktop.root() / "kivo.log"); }

    // Records the sink's monitor (from here on), then starts kivo.
    void startKivo() {
        ASSERT_TRUE(desktop.startRecording()) << desktop.logs();
        kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                              environmentWith(environment()),
                                              desktop.root() / "kivo.log");
        ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
        ASSERT_TRUE(kivo->running()) << kivoLog();
    }

    // QuietReasons as a D-Bus client reads it.
    QStringList reasons() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("io.kivo.Kivo") << QStringLiteral("QuietReasons");
        const QDBusMessage reply = bus->call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {QStringLiteral("<no answer: %1>").arg(reply.errorMessage())};
        }
        return reply.arguments().first().value<QDBusVariant>().variant().toStringList();
    }
    bool waitForReasons(const QStringList& expected) {
        return waitUntil([&] { return reasons() == expected; }, 10s);
    }

    // `kivo ctl ARGS...` in this desktop's session: its exit status and what it printed.
    std::pair<std::optional<int>, std::string> ctl(const std::vector<std::string>& args) {
        const auto out = desktop.root() / "ctl.out";
        std::vector<std::string> argv{KIVO_EXECUTABLE, "ctl"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(argv, environmentWith(environment()), out, desktop.root() / "ctl.err");
        waitUntil([&] { return !child.running(); }, 10s);
        return {child.waitForExit(1ms), readAll(out)};
    }
    std::pair<std::optional<int>, std::string> ctlStatus() { return ctl({"status"}); }

    // Types a few keys and returns the loudest sample the monitor carried for them.
    double typeAndListen(XTestInjector& keys) {
        EXPECT_TRUE(desktop.waitForSilence(kHeard, 300ms));
        const auto mark = desktop.recordedFrames();
        for (unsigned code : {KEY_A, KEY_S, KEY_D}) {
            keys.key(code, true);
            keys.key(code, false);
            std::this_thread::sleep_for(120ms);
        }
        return desktop.peakAfter(mark, kHeard, 1500ms);
    }
    // The same for a few right-button clicks (right: no drag can start, no window reacts).
    double clickAndListen(XTestInjector& pointer) {
        EXPECT_TRUE(desktop.waitForSilence(kHeard, 300ms));
        const auto mark = desktop.recordedFrames();
        for (int i = 0; i < 3; ++i) {
            pointer.click(3);
            std::this_thread::sleep_for(120ms);
        }
        return desktop.peakAfter(mark, kHeard, 1500ms);
    }
    // Runs a pulse client of this desktop's session to its end; its exit status.
    int pulseClient(const std::vector<std::string>& argv) {
        ChildProcess child(argv, environmentWith(environment()), desktop.root() / "pactl.log");
        return child.waitForExit(10s).value_or(-1);
    }

    PrivateDesktop desktop;
    PrivateBus systemBus{desktop.root() / "system-dbus.log"};
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<ReasonsAnnouncements> announcements;
    std::unique_ptr<ChildProcess> kivo;
};

TEST_F(KivoQuiet, TypingIsSilentWhileTheSessionIsLockedOrElsewhereAndHeardAfter) {
    FakeLogind logind(systemBus.address(), FakeLogind::Knows::process);
    ASSERT_TRUE(logind.ready());
    startKivo();
    XTestInjector keys(desktop.display());
    ASSERT_TRUE(keys.connected());
    // Heard before anything is quiet (the first press may come before input is listened to).
    ASSERT_TRUE(waitUntil([&] { return typeAndListen(keys) >= kHeard; }, 15s)) << kivoLog();
    EXPECT_EQ(reasons(), QStringList());
    EXPECT_EQ(ctlStatus(), std::make_pair(std::optional<int>(0), std::string()));

    const QString locked = QStringLiteral("Quiet \u2014 screen locked");
    logind.setLocked(true);
    ASSERT_TRUE(waitForReasons({locked})) << reasons().join(u',').toStdString() << kivoLog();
    EXPECT_LT(typeAndListen(keys), kHeard) << "typing on the lock screen was heard";
    EXPECT_EQ(ctlStatus(),
              std::make_pair(std::optional<int>(0), std::string("Quiet \u2014 screen locked\n")));
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    MenuNode root = openMenu(client);
    ASSERT_FALSE(root.children.empty());
    EXPECT_EQ(root.children[0].label(), locked);
    EXPECT_FALSE(root.children[0].enabled());
    EXPECT_TRUE(root.children[1].isSeparator());

    logind.setLocked(false);
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(typeAndListen(keys), kHeard) << "the first keys after unlocking were silent";

    // Another session in front (a second user, the greeter): quiet the same way.
    logind.setActive(false);
    ASSERT_TRUE(waitForReasons({QStringLiteral("Quiet \u2014 another session is active")}));
    EXPECT_LT(typeAndListen(keys), kHeard);
    logind.setActive(true);
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(typeAndListen(keys), kHeard);

    // Each change was announced, in order.
    const std::vector<QStringList> expected = {
        {locked}, {}, {QStringLiteral("Quiet \u2014 another session is active")}, {}};
    EXPECT_TRUE(waitUntil([&] { return announcements->seen.size() >= expected.size(); }, 5s));
    EXPECT_EQ(announcements->seen, expected);
}

TEST_F(KivoQuiet, ADragHeldThroughTheLockComesBackAndADropOnTheLockScreenStaysSilent) {
    FakeLogind logind(systemBus.address(), FakeLogind::Knows::process);
    ASSERT_TRUE(logind.ready());
    startKivo();
    XTestInjector input(desktop.display());
    ASSERT_TRUE(input.connected());
    ASSERT_TRUE(waitUntil([&] { return typeAndListen(input) >= kHeard; }, 15s)) << kivoLog();
    // The loudest sample while the pointer moves a few steps with whatever buttons are held.
    const auto moveAndListen = [&] {
        const auto mark = desktop.recordedFrames();
        for (int i = 0; i < 8; ++i) {
            input.move(i % 2 == 0 ? 6 : -6, 0);
            std::this_thread::sleep_for(40ms);
        }
        return desktop.peakAfter(mark, kHeard, 800ms);
    };
    // The ambience alone: the loudest sample from 300 ms after one small step (its drag pulse's
    // tick, if any, is over by then), while the button stays held and the pointer still.
    const auto ambience = [&] {
        input.move(2, 0);
        std::this_thread::sleep_for(300ms);
        return desktop.peakAfter(desktop.recordedFrames(), kHeard, 600ms);
    };
    const QString locked = QStringLiteral("Quiet \u2014 screen locked");

    // Held through the lock: silent at once, back with the first moves after.
    input.button(1, true);
    EXPECT_GE(moveAndListen(), kHeard) << "the drag was not heard before the lock";
    EXPECT_GE(ambience(), kHeard) << "no ambience before the lock";
    logind.setLocked(true);
    ASSERT_TRUE(waitForReasons({locked})) << kivoLog();
    EXPECT_TRUE(desktop.waitForSilence(kHeard, 300ms)) << "the ambience went on on the lock screen";
    EXPECT_LT(moveAndListen(), kHeard) << "dragging on the lock screen was heard";
    logind.setLocked(false);
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(ambience(), kHeard) << "the held drag's ambience did not come back after unlocking";

    // Dropped on the lock screen: nothing of it is heard, neither then nor after unlocking.
    logind.setLocked(true);
    ASSERT_TRUE(waitForReasons({locked}));
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 300ms));
    const auto mark = desktop.recordedFrames();
    input.button(1, false);
    EXPECT_LT(desktop.peakAfter(mark, kHeard, 800ms), kHeard) << "the drop on the lock screen";
    logind.setLocked(false);
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_LT(moveAndListen(), kHeard) << "a stale drop or ambience sounded after unlocking";
    EXPECT_GE(typeAndListen(input), kHeard);
}

TEST_F(KivoQuiet, WithoutLogindOneLineAndTypingSoundsAsBefore) {
    startKivo(); // nothing owns org.freedesktop.login1 on this system bus
    XTestInjector keys(desktop.display());
    ASSERT_TRUE(keys.connected());
    ASSERT_TRUE(waitUntil([&] { return typeAndListen(keys) >= kHeard; }, 15s)) << kivoLog();
    const std::string log = kivoLog();
    const std::string line = "Lock screen: logind not followed (";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line, not more";
    EXPECT_EQ(reasons(), QStringList());
}

TEST_F(KivoQuiet, TypingIsSilentWhileAGameRunsWithTheSettingOn) {
    {
        QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                       QSettings::IniFormat);
        file.setValue(QStringLiteral("quietInGames"), true);
    }
    FakeGameMode gamemode(desktop.busAddress(), QStringLiteral("gamemode"));
    ASSERT_TRUE(gamemode.registered());
    startKivo();
    XTestInjector keys(desktop.display());
    ASSERT_TRUE(keys.connected());
    ASSERT_TRUE(waitUntil([&] { return typeAndListen(keys) >= kHeard; }, 15s)) << kivoLog();

    const QString game = QStringLiteral("Quiet \u2014 game running");
    gamemode.setClients(1); // a game asked for its mode
    ASSERT_TRUE(waitForReasons({game})) << reasons().join(u',').toStdString() << kivoLog();
    EXPECT_LT(typeAndListen(keys), kHeard) << "typing during the game was heard";

    // The setting switched off while the game runs: sound at once.
    EXPECT_EQ(ctl({"set", "quietInGames", "false"}).first, std::optional<int>(0));
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(typeAndListen(keys), kHeard);
    EXPECT_EQ(ctl({"set", "quietInGames", "true"}).first, std::optional<int>(0));
    ASSERT_TRUE(waitForReasons({game})) << "the game still runs";

    gamemode.setClients(0); // it ended
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(typeAndListen(keys), kHeard);
}

TEST_F(KivoQuiet, TypingIsSilentDuringACallWithTheSettingOn) {
    {
        QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                       QSettings::IniFormat);
        file.setValue(QStringLiteral("quietInCalls"), true);
    }
    // A microphone with nothing plugged in: a source that is not a sink's monitor. Loaded before
    // the monitor's recorder starts: PulseAudio moves a recording already running onto a new
    // source that is not a monitor.
    ASSERT_EQ(pulseClient({"pactl", "load-module", "module-null-source", "source_name=kivo_mic"}),
              0);
    startKivo();
    XTestInjector input(desktop.display());
    ASSERT_TRUE(input.connected());
    // The suite's recorder of the sink's monitor runs all along: no call.
    ASSERT_TRUE(waitUntil([&] { return typeAndListen(input) >= kHeard; }, 15s))
        << reasons().join(u',').toStdString() << kivoLog();
    EXPECT_EQ(reasons(), QStringList());

    const QString call = QStringLiteral("Quiet \u2014 in a call");
    auto recorder = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parecord", "--device=kivo_mic", "--raw", "/dev/null"},
        environmentWith(environment()), desktop.root() / "parecord.log");
    ASSERT_TRUE(waitForReasons({call})) << reasons().join(u',').toStdString() << kivoLog();
    EXPECT_LT(typeAndListen(input), kHeard) << "typing during the call was heard";
    EXPECT_GE(clickAndListen(input), kHeard) << "typing only: clicks still sound";

    EXPECT_EQ(ctl({"set", "quietInCallsScope", "everything"}).first, std::optional<int>(0));
    ASSERT_TRUE(waitUntil([&] { return clickAndListen(input) < kHeard; }, 5s))
        << "everything: clicks are silent too";
    EXPECT_LT(typeAndListen(input), kHeard);
    EXPECT_EQ(reasons(), QStringList{call});

    recorder.reset(); // the call ended
    ASSERT_TRUE(waitForReasons({}));
    EXPECT_GE(typeAndListen(input), kHeard);
    EXPECT_GE(clickAndListen(input), kHeard);
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "quiet_test.moc"
