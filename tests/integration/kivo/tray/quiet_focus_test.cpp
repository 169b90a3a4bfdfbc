// Guards the quiet that follows the focus as a user meets it: the real kivo under Xvfb with a
// real window manager (openbox), a private session bus with the real accessibility bus behind it
// and this test's tray watcher, sound heard on a null sink's monitor and input made with XTest.
//   - Rules: windows carrying the names of installed applications (their desktop entries in the
//     session's data directory), focused with EWMH messages as a pager does: each rule silences
//     exactly its kinds — typing, scrolling, clicks — and nothing else, and only while its
//     application has the focus; a full-screen window silences everything while it is asked;
//     a known password prompt's window silences typing.
//   - Password fields: a GTK window with a plain and a password entry: keys typed into the
//     password entry are silent, into the plain one heard (and the window shows where each went).
// The reasons the session bus shows (QuietReasons) are the menu's lines and `kivo ctl status`.

#include "FocusRig.h"
#include "TrayTestRig.h"
#include "XTestInjector.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

// How long a sound has to show after the input that should make it.
constexpr auto kSoundWindow = 1500ms;
// How long the monitor must stay silent for an input that should make none.
constexpr auto kSilenceWindow = 500ms;

class QuietFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        ASSERT_TRUE(desktop.startRecording()) << desktop.logs();
        bus = connectToDesktopBus(desktop, QStringLiteral("quiet-focus-test"));
        ASSERT_TRUE(bus->isConnected());
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered());
        markLoginItemSetUp(desktop);
        openbox = startOpenbox(desktop.display(), desktop.root() / "home");
        ASSERT_NE(openbox, nullptr) << readWhole(desktop.root() / "home" / "openbox.log");
        injector = std::make_unique<XTestInjector>(desktop.display());
        ASSERT_TRUE(injector->connected());
    }
    void TearDown() override {
        kivo.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("quiet-focus-test"));
    }

    // An installed application of the session's user: its desktop entry.
    void install(const std::string& id, const std::string& name, const std::string& wmClass) {
        const auto dir = desktop.root() / "home" / ".local" / "share" / "applications";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / id) << "[Desktop Entry]\nType=Application\nName=" << name
                                << "\nExec=" << wmClass << "\nStartupWMClass=" << wmClass << "\n";
    }
    void store(const QString& key, const QVariant& value) {
        QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                       QSettings::IniFormat);
        file.setValue(key, value);
    }
    void launch() {
        kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                              environmentWith(desktop.sessionEnvironment()),
                                              desktop.root() / "kivo.log");
        ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << log();
        ASSERT_TRUE(kivo->running()) << log();
    }
    std::string log() const { return readAll(desktop.root() / "kivo.log"); }

    // QuietReasons as the session bus shows it.
    QStringList reasons() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("io.kivo.Kivo") << QStringLiteral("QuietReasons");
        const QDBusMessage reply = bus->call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {QStringLiteral("(no answer)")};
        }
        return reply.arguments().first().value<QDBusVariant>().variant().toStringList();
    }
    bool reasonsAre(const QStringList& expected) {
        return waitUntil([&] { return reasons() == expected; }, 5s);
    }

    // Each kind of input once; whether it was heard.
    bool heard(const std::function<void()>& input) {
        EXPECT_TRUE(desktop.waitForSilence(kHeard, 200ms));
        const auto mark = desktop.recordedFrames();
        input();
        return desktop.peakAfter(mark, kHeard, kSoundWindow) >= kHeard;
    }
    bool silent(const std::function<void()>& input) {
        EXPECT_TRUE(desktop.waitForSilence(kHeard, 200ms));
        const auto mark = desktop.recordedFrames();
        input();
        return desktop.peakAfter(mark, kHeard, kSilenceWindow) < kHeard;
    }
    void typeKey(unsigned code = KEY_A) {
        injector->key(code, true);
        injector->key(code, false);
    }
    // A few wheel notches: the detent engine sounds by distance, and one notch may fall short
    // of the next detent.
    void scrollOnce() {
        for (int notch = 0; notch < 4; ++notch) {
            injector->click(5);
        }
    }
    void clickOnce() { injector->click(1); }

    struct Kinds {
        bool typing;
        bool scroll;
        bool click;
    };
    // Which of the three kinds are heard now.
    Kinds whatIsHeard() {
        Kinds kinds{};
        kinds.typing = heard([&] { typeKey(); });
        kinds.scroll = heard([&] { scrollOnce(); });
        kinds.click = heard([&] { clickOnce(); });
        return kinds;
    }

    PrivateDesktop desktop;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<ChildProcess> openbox;
    std::unique_ptr<XTestInjector> injector;
    std::unique_ptr<ChildProcess> kivo;
};

TEST_F(QuietFocusTest, EachRuleSilencesExactlyItsKindsWhileItsApplicationHasTheFocus) {
    install("org.example.Writer.desktop", "Writer", "ExampleWriter");
    install("org.example.Reader.desktop", "Reader", "ExampleReader");
    install("org.example.Painter.desktop", "Painter", "ExamplePainter");
    install("org.example.Game.desktop", "Game", "ExampleGame");
    install("org.example.Free.desktop", "Free", "ExampleFree");
    store(QStringLiteral("quietApps"),
          QStringList{QStringLiteral("org.example.Writer.desktop:typing"),
                      QStringLiteral("org.example.Reader.desktop:scroll"),
                      QStringLiteral("org.example.Painter.desktop:mouse"),
                      QStringLiteral("org.example.Game.desktop:everything")});
    launch();

    EwmhWindows windows(desktop.display());
    struct Case {
        const char* wmClass;
        QStringList reasons;
        Kinds heard;
    };
    const Case cases[] = {
        {"ExampleFree", {}, {true, true, true}},
        {"ExampleWriter", {QStringLiteral("Quiet in Writer")}, {false, true, true}},
        {"ExampleReader", {QStringLiteral("Quiet in Reader")}, {true, false, true}},
        {"ExamplePainter", {QStringLiteral("Quiet in Painter")}, {true, true, false}},
        {"ExampleGame", {QStringLiteral("Quiet in Game")}, {false, false, false}},
        {"ExampleFree", {}, {true, true, true}}, // and back: nothing is left quiet
    };
    std::map<std::string, std::uint64_t> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wmClass);
        auto& window = opened[c.wmClass];
        if (window == 0) {
            window = windows.open({c.wmClass, c.wmClass, 0, ""});
            ASSERT_TRUE(serveUntil([&] { return windows.managed(window); }));
        }
        windows.activate(window);
        ASSERT_TRUE(serveUntil([&] { return windows.activeWindow() == window; }));
        windows.pointInto(window); // clicks and the wheel go to the window
        ASSERT_TRUE(reasonsAre(c.reasons)) << reasons().join(" | ").toStdString() << "\n" << log();
        if (c.reasons.isEmpty()) {
            serveUntil([] { return false; }, 300ms); // a report still on its way would show
            ASSERT_EQ(reasons(), c.reasons);
        }
        const Kinds kinds = whatIsHeard();
        EXPECT_EQ(kinds.typing, c.heard.typing);
        EXPECT_EQ(kinds.scroll, c.heard.scroll);
        EXPECT_EQ(kinds.click, c.heard.click);
    }
}

TEST_F(QuietFocusTest, FullScreenAndKnownPasswordPromptsAreQuietWhileFocused) {
    store(QStringLiteral("quietInFullScreen"), true);
    launch();
    EwmhWindows windows(desktop.display());
    const auto player = windows.open({"player", "ExamplePlayer", 0, ""});
    const auto prompt = windows.open({"pinentry-gtk-2", "Pinentry-gtk-2", 0, ""});
    ASSERT_TRUE(serveUntil([&] { return windows.managed(player) && windows.managed(prompt); }));

    windows.activate(player);
    windows.setFullScreen(player, true);
    ASSERT_TRUE(reasonsAre({QStringLiteral("Quiet — full screen")})) << log();
    windows.pointInto(player);
    EXPECT_TRUE(silent([&] { typeKey(); }));
    EXPECT_TRUE(silent([&] { scrollOnce(); }));
    EXPECT_TRUE(silent([&] { clickOnce(); }));
    windows.setFullScreen(player, false);
    ASSERT_TRUE(reasonsAre({}));
    EXPECT_TRUE(heard([&] { typeKey(); }));

    windows.activate(prompt);
    ASSERT_TRUE(reasonsAre({QStringLiteral("Quiet — password prompt")})) << log();
    windows.pointInto(prompt);
    EXPECT_TRUE(silent([&] { typeKey(); }));
    EXPECT_TRUE(heard([&] { clickOnce(); }));
    windows.activate(player);
    ASSERT_TRUE(reasonsAre({}));
    EXPECT_TRUE(heard([&] { typeKey(); }));
}

TEST_F(QuietFocusTest, KeysTypedIntoAPasswordFieldAreSilentAndIntoAPlainOneHeard) {
    launch();
    PasswordWindow window(desktop.root(), desktop.sessionEnvironment(), "org.example.SignIn");
    ASSERT_TRUE(window.waitReady()) << window.output();

    ASSERT_TRUE(window.focus("password")) << window.output();
    ASSERT_TRUE(reasonsAre({QStringLiteral("Quiet — password field")}))
        << reasons().join(" | ").toStdString() << "\n"
        << log();
    EXPECT_TRUE(silent([&] { typeKey(); }));
    ASSERT_TRUE(serveUntil([&] { return window.text("password") == "a"; })) << window.output();

    ASSERT_TRUE(window.focus("plain"));
    ASSERT_TRUE(reasonsAre({}));
    EXPECT_TRUE(heard([&] { typeKey(); }));
    ASSERT_TRUE(serveUntil([&] { return window.text("plain") == "a"; })) << window.output();

    // Back into the password field (GTK selects what it holds): silent again.
    ASSERT_TRUE(window.focus("password"));
    ASSERT_TRUE(reasonsAre({QStringLiteral("Quiet — password field")}));
    EXPECT_TRUE(silent([&] { typeKey(KEY_B); }));
    EXPECT_TRUE(serveUntil([&] { return window.text("password") == "b"; })) << window.output();
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
