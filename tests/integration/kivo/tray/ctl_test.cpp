// Guards `kivo ctl` and `kivo settings` against the real kivo on a private session bus, Xvfb
// and null sink: every command does what it says and exits 0, a bad key or a refused value
// exits 2 and changes nothing, choices go by the names the window shows (English or the
// user's language), a change that could not be saved exits 3 with a line, what ctl set is on
// disk when it returns (even a kill -9 right after loses nothing), `watch` prints a change made
// from the tray menu and none forged by another client, `quit` ends Kivo, and without a running
// Kivo every command says so in one line and exits 1. The installed introspection file is what
// the running application answers.

#include "TrayTestRig.h"
#include "X11Windows.h"
#include "core/settings/SettingInfo.h"
#include "unit/core/soundpack/PackFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QSettings>
#include <csignal>
#include <filesystem>
#include <map>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

struct CtlResult {
    std::optional<int> status;
    std::string out;
    std::string err;
};

class KivoCtl : public ::testing::Test {
protected:
    explicit KivoCtl(bool withSound = false) : desktop(withSound) {}

    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        bus = connectToDesktopBus(desktop, QStringLiteral("ctl-test"));
        ASSERT_TRUE(bus->isConnected()) << bus->lastError().message().toStdString();
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered());
        markLoginItemSetUp(desktop);
    }

    void TearDown() override {
        kivo.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("ctl-test"));
    }

    std::string kivoLog() const { return readAll(desktop.root() / "kivo.log"); }

    void startKivo() {
        kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                              environmentWith(desktop.sessionEnvironment()),
                                              desktop.root() / "kivo.log");
        ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
        ASSERT_TRUE(kivo->running()) << kivoLog();
    }

    // Runs `kivo ARGS...` to its end (10 s at most) in this desktop's session, with `extra`
    // added to its environment.
    CtlResult run(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extra = {}) {
        const auto n = std::to_string(++runs_);
        const auto out = desktop.root() / ("ctl" + n + ".out");
        const auto err = desktop.root() / ("ctl" + n + ".err");
        std::vector<std::string> argv{KIVO_EXECUTABLE};
        argv.insert(argv.end(), args.begin(), args.end());
        auto environment = desktop.sessionEnvironment();
        for (const auto& [name, value] : extra) {
            environment[name] = value;
        }
        ChildProcess child(argv, environmentWith(environment), out, err);
        CtlResult result;
        // The bus connection of this test is served while waiting (the tray watcher answers).
        waitUntil([&] { return !child.running(); }, 10s);
        result.status = child.waitForExit(1ms);
        result.out = readAll(out);
        result.err = readAll(err);
        return result;
    }
    CtlResult ctl(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extra = {}) {
        std::vector<std::string> all{"ctl"};
        all.insert(all.end(), args.begin(), args.end());
        return run(all, extra);
    }
    std::string get(const std::string& key) {
        auto result = ctl({"get", key});
        EXPECT_EQ(result.status, std::optional<int>(0)) << key << ": " << result.err;
        return result.out;
    }

    // The Muted property as a D-Bus client reads it.
    std::optional<bool> mutedProperty() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("io.kivo.Kivo") << QStringLiteral("Muted");
        const QDBusMessage reply = bus->call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return std::nullopt;
        }
        return reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }

    PrivateDesktop desktop;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<ChildProcess> kivo;

private:
    int runs_ = 0;
};

class KivoCtlHeard : public KivoCtl {
protected:
    KivoCtlHeard() : KivoCtl(true) {}
};

TEST_F(KivoCtl, WithoutARunningKivoEveryCommandSaysSoAndExitsOne) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"get", "volume"},
                                                 {"set", "volume", "0.5"},
                                                 {"mute"},
                                                 {"toggle-mute"},
                                                 {"list"},
                                                 {"open-settings"},
                                                 {"status"},
                                                 {"watch"},
                                                 {"quit"}}) {
        const auto result = ctl(args);
        EXPECT_EQ(result.status, std::optional<int>(1)) << args.front();
        EXPECT_EQ(result.err, "kivo ctl: Kivo is not running\n") << args.front();
        EXPECT_EQ(result.out, "") << args.front();
    }
    // Bad usage is found before looking for Kivo.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"frobnicate"},
                                                 {"get"},
                                                 {"set", "volume"},
                                                 {"mute", "now"},
                                                 {"get", "loudness"}}) {
        const auto result = ctl(args);
        EXPECT_EQ(result.status, std::optional<int>(2)) << args.front();
        EXPECT_NE(result.err.find("kivo ctl: "), std::string::npos) << result.err;
    }
}

TEST_F(KivoCtl, SoundPackAndStereoPlacementAreSetLikeThe25RemovedPackFallsBack) {
    writeSinglePack(desktop.root() / "single");
    const auto imported = run({"pack", "import", (desktop.root() / "single").string()});
    ASSERT_EQ(imported.status, std::optional<int>(0)) << imported.err;
    startKivo();

    EXPECT_EQ(get("typingPack"), "\n");
    EXPECT_EQ(get("spatialSound"), "false\n");
    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    };
    for (const auto& [args, err] : std::vector<Refusal>{
             {{"set", "typingPack", "no-such-pack"},
              "kivo ctl: 'typingPack' takes \"\" (the built-in sounds) or the id of an imported "
              "pack; \"no-such-pack\" is no imported pack (kivo pack list shows them).\n"},
             {{"set", "spatialSound", "maybe"},
              "kivo ctl: 'spatialSound' takes true or false, not 'maybe'\n"}}) {
        const auto result = ctl(args);
        EXPECT_EQ(result.status, std::optional<int>(2)) << args[1];
        EXPECT_EQ(result.err, err);
    }
    EXPECT_EQ(get("typingPack"), "\n");
    EXPECT_EQ(get("spatialSound"), "false\n");

    auto set = ctl({"set", "typingPack", "tiny-single"});
    EXPECT_EQ(set.status, std::optional<int>(0)) << set.err;
    set = ctl({"set", "spatialSound", "true"});
    EXPECT_EQ(set.status, std::optional<int>(0)) << set.err;
    EXPECT_EQ(get("typingPack"), "tiny-single\n");
    EXPECT_EQ(get("spatialSound"), "true\n");
    set = ctl({"set", "typingPack", ""}); // back to the built-in sounds
    EXPECT_EQ(set.status, std::optional<int>(0)) << set.err;
    EXPECT_EQ(get("typingPack"), "\n");

    // Removed from a terminal while selected: the running Kivo falls back at once, one line.
    set = ctl({"set", "typingPack", "tiny-single"});
    ASSERT_EQ(set.status, std::optional<int>(0)) << set.err;
    const std::string ready = "Sound pack \"tiny-single\" ready: 3 sounds.";
    ASSERT_TRUE(waitUntil([&] { return kivoLog().find(ready) != std::string::npos; }, 10s))
        << kivoLog();
    const auto removed = run({"pack", "remove", "tiny-single"});
    ASSERT_EQ(removed.status, std::optional<int>(0)) << removed.err;
    const std::string fellBack =
        "[Purlo] Sound pack \"tiny-single\" not found — built-in profile used.";
    EXPECT_TRUE(waitUntil([&] { return kivoLog().find(fellBack) != std::string::npos; }, 10s))
        << kivoLog();
    const auto importedAgain = run({"pack", "import", (desktop.root() / "single").string()});
    ASSERT_EQ(importedAgain.status, std::optional<int>(0)) << importedAgain.err;
    // Imported again: loaded again (a second ready line), and the fallback said only once.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = kivoLog();
            return log.find(ready, log.find(ready) + 1) != std::string::npos;
        },
        10s))
        << kivoLog();
    const std::string log = kivoLog();
    EXPECT_EQ(log.find(fellBack, log.find(fellBack) + 1), std::string::npos) << log;
    set = ctl({"set", "typingPack", ""});
    EXPECT_EQ(set.status, std::optional<int>(0)) << set.err;

    kivo->stop();
    QSettings file(QString::fromStdString((desktop.configHome() / "Kivo" / "Kivo.conf").string()),
                   QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("typingPack")).toString(), QString());
    EXPECT_TRUE(file.value(QStringLiteral("spatialSound")).toBool());
}

TEST_F(KivoCtlHeard, EveryCommandDoesWhatItSaysAndRefusalsChangeNothing) {
    ASSERT_TRUE(desktop.startRecording()) << desktop.logs();
    startKivo();

    // status: nothing is quiet, so nothing to say.
    const auto status = ctl({"status"});
    EXPECT_EQ(status.status, std::optional<int>(0)) << status.err;
    EXPECT_EQ(status.out, "");

    // list: every key of the table with its value, in table order.
    auto listed = ctl({"list"});
    ASSERT_EQ(listed.status, std::optional<int>(0)) << listed.err;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'),
              static_cast<std::ptrdiff_t>(kSettingCount))
        << listed.out;
    const std::string extras = "\ntypingPack \nspatialSound false\nquietInCalls false\n"
                               "quietInCallsScope typing (Typing only)\nquietInGames false\n"
                               "keyReleaseSounds auto (Automatic)\nquietInPasswordFields true\n"
                               "quietInFullScreen false\nquietApps \ntypingPackLevel 0\n"
                               "outputDevice \noutputOnly any (On any output)\n"
                               "typingVariation auto (Automatic)\n";
    EXPECT_EQ(listed.out.rfind(extras), listed.out.size() - extras.size()) << listed.out;
    // A choice shows its stored value and, where it differs, the name the window shows.
    EXPECT_EQ(listed.out.rfind(
                  "masterEnabled true\nhapticsMasterEnabled true\nhapticPattern 0 (Generic)\n", 0),
              0u)
        << listed.out;
    EXPECT_NE(listed.out.find("\nvolume 0.8\n"), std::string::npos);
    EXPECT_NE(listed.out.find("\nvoice Wub (Deep)\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\ntypingProfile Modern Mechanical\n"), std::string::npos);

    // get and set, each type.
    EXPECT_EQ(get("volume"), "0.8\n");
    struct Assignment {
        std::string key, value, readBack;
    };
    for (const auto& [key, value, readBack] : std::vector<Assignment>{
             {"volume", "0.25", "0.25\n"},
             {"hapticTickVolume", "1", "1\n"},
             {"voice", "deep", "Wub\n"}, // the shown name, any case
             {"voice", "Tok", "Tok\n"},  // the stored value
             {"hapticPattern", "2", "2\n"},
             {"hapticPattern", "Level change", "2\n"},
             {"mouseTheme", "CRISP CLICK", "Crisp Click\n"},
             {"typingHaptics", "on", "true\n"},
             {"typingProfile", "Minimal Mechanical", "Minimal Mechanical\n"},
             {"keyReleaseSounds", "On", "on\n"},
             // a list: its items between commas, as an array of strings on
             // the bus
             {"quietApps", "steam.desktop:everything,org.gnome.Terminal.desktop:typing",
              "steam.desktop:everything, org.gnome.Terminal.desktop:typing\n"}}) {
        const auto result = ctl({"set", key, value});
        EXPECT_EQ(result.status, std::optional<int>(0)) << key << ": " << result.err;
        EXPECT_EQ(get(key), readBack) << key;
    }
    // -0 is taken as 0 and reads back as 0; a negative value needs no "--" before it.
    EXPECT_EQ(ctl({"set", "dragVolume", "--", "-0.0"}).status, std::optional<int>(0));
    EXPECT_EQ(get("dragVolume"), "0\n");
    for (const auto& [level, readBack] : std::vector<std::pair<std::string, std::string>>{
             {"-6", "-6\n"}, {"-0.5", "-0.5\n"}, {"-.25", "-0.25\n"}}) {
        const auto result = ctl({"set", "typingPackLevel", level});
        EXPECT_EQ(result.status, std::optional<int>(0)) << level << ": " << result.err;
        EXPECT_EQ(get("typingPackLevel"), readBack) << level;
    }
    ASSERT_EQ(ctl({"set", "typingPackLevel", "0"}).status, std::optional<int>(0));

    // Refusals: exit 2, one line saying what the setting takes, nothing changed.
    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    };
    for (const auto& [args, err] : std::vector<Refusal>{
             {{"set", "volume", "banana"},
              "kivo ctl: 'volume' takes a number from 0 to 1, not 'banana'\n"},
             {{"set", "volume", "7"},
              "kivo ctl: 'volume' takes a number from 0 to 1; 7 is outside it.\n"},
             {{"set", "volume", "-0.5"},
              "kivo ctl: 'volume' takes a number from 0 to 1; -0.5 is outside it.\n"},
             {{"set", "typingPackLevel", "-13"},
              "kivo ctl: 'typingPackLevel' takes a number from -12 to 12; -13 is outside it.\n"},
             {{"set", "volume", "-x"}, "kivo ctl: unknown option '-x' (see 'kivo ctl --help')\n"},
             {{"set", "hapticPattern", "7"},
              "kivo ctl: 'hapticPattern' takes Generic, Alignment or Level Change (or 0, 1, 2), "
              "not '7'\n"},
             {{"set", "masterEnabled", "maybe"},
              "kivo ctl: 'masterEnabled' takes true or false, not 'maybe'\n"},
             {{"set", "quietApps", "steam:typing"},
              "kivo ctl: 'quietApps' takes rules \"<desktop-file id>:<what it silences>\"; "
              "\"steam\" is no desktop-file id (the name of an application's .desktop file, "
              "such as \"firefox-esr.desktop\").\n"},
             {{"get", "loudness"},
              "kivo ctl: no setting has the key 'loudness' ('kivo ctl list' shows every key)\n"},
             {{"set", "scrollHaptics", "true"},
              "kivo ctl: no setting has the key 'scrollHaptics' ('kivo ctl list' shows every "
              "key)\n"},
             // A refused value is repeated on one line, its newline escaped.
             {{"set", "typingProfile", "Modern\nvolume 1"},
              "kivo ctl: 'typingProfile' takes Modern Mechanical or Minimal Mechanical, not "
              "'Modern\\nvolume 1'\n"}}) {
        const auto result = ctl(args);
        EXPECT_EQ(result.status, std::optional<int>(2)) << args[1];
        EXPECT_EQ(result.err, err);
    }
    const auto voice = ctl({"set", "voice", "banana"});
    EXPECT_EQ(voice.status, std::optional<int>(2));
    EXPECT_EQ(voice.err, "kivo ctl: 'voice' takes Deep, Sharp, Smooth, Crisp, Heavy, Mechanical, "
                         "Tactile, Soft, Cushioned or Minimal, not 'banana'\n");
    EXPECT_EQ(get("volume"), "0.25\n");
    EXPECT_EQ(get("hapticPattern"), "2\n");
    EXPECT_EQ(get("voice"), "Tok\n");
    EXPECT_EQ(get("masterEnabled"), "true\n");
    EXPECT_EQ(get("quietApps"), "steam.desktop:everything, org.gnome.Terminal.desktop:typing\n");

    // Muting: both switches off; unmuting restores what muting replaced.
    ASSERT_EQ(ctl({"set", "hapticsMasterEnabled", "false"}).status, std::optional<int>(0));
    EXPECT_EQ(ctl({"mute"}).status, std::optional<int>(0));
    EXPECT_EQ(get("masterEnabled"), "false\n");
    EXPECT_EQ(get("hapticsMasterEnabled"), "false\n");
    EXPECT_EQ(mutedProperty(), std::optional<bool>(true));
    EXPECT_EQ(ctl({"mute"}).status, std::optional<int>(0)); // twice: still restores the first
    EXPECT_EQ(ctl({"unmute"}).status, std::optional<int>(0));
    EXPECT_EQ(get("masterEnabled"), "true\n");
    EXPECT_EQ(get("hapticsMasterEnabled"), "false\n");
    EXPECT_EQ(mutedProperty(), std::optional<bool>(false));
    auto toggled = ctl({"toggle-mute"});
    EXPECT_EQ(toggled.status, std::optional<int>(0));
    EXPECT_EQ(toggled.out, "muted\n");
    toggled = ctl({"toggle-mute"});
    EXPECT_EQ(toggled.out, "unmuted\n");
    EXPECT_EQ(get("masterEnabled"), "true\n");

    // test-click: heard on the sink.
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms));
    const auto mark = desktop.recordedFrames();
    EXPECT_EQ(ctl({"test-click"}).status, std::optional<int>(0));
    EXPECT_GE(desktop.peakAfter(mark, kHeard, 3000ms), kHeard) << "no test click heard";

    // The windows.
    X11Windows x11(desktop.display());
    ASSERT_TRUE(x11.connected());
    EXPECT_EQ(ctl({"open-settings"}).status, std::optional<int>(0));
    EXPECT_TRUE(waitUntil([&] { return x11.mapped("Kivo Settings").size() == 1; }, 10s))
        << kivoLog();
    EXPECT_EQ(ctl({"open-about"}).status, std::optional<int>(0));
    EXPECT_TRUE(waitUntil([&] { return x11.mapped("About Kivo").size() == 1; }, 10s)) << kivoLog();

    // Everything assigned over the bus was persisted like any other change.
    kivo->stop();
    QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                   QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(file.value(QStringLiteral("volume")).toDouble(), 0.25);
    EXPECT_EQ(file.value(QStringLiteral("voice")).toString(), QStringLiteral("Tok"));
    EXPECT_EQ(file.value(QStringLiteral("hapticsMasterEnabled")).toString(),
              QStringLiteral("false"));
}

TEST_F(KivoCtl, TestClickWithoutASoundServerExitsFourUntilTheServerIsBackThenIsHeard) {
    startKivo();
    const auto silent = ctl({"test-click"});
    EXPECT_EQ(silent.status, std::optional<int>(4)) << silent.err;
    EXPECT_TRUE(silent.err.starts_with("kivo ctl: no sound: the sound server does not answer ("))
        << silent.err;
    EXPECT_NE(silent.err.find("Kivo keeps trying and plays again once it is back\n"),
              std::string::npos)
        << silent.err;
    // status says the same (the click's line without the "kivo ctl: " prefix).
    const auto down = ctl({"status"});
    EXPECT_EQ(down.status, std::optional<int>(0)) << down.err;
    EXPECT_EQ("kivo ctl: " + down.out, silent.err);

    ASSERT_TRUE(desktop.startSoundServer()) << desktop.logs();
    ASSERT_TRUE(desktop.startRecording()) << desktop.logs();
    // The output's retry finds the server; until then each click is still refused.
    EXPECT_TRUE(
        waitUntil([&] { return kivoLog().find("Sound is back after") != std::string::npos; }, 60s))
        << kivoLog();
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms));
    const auto mark = desktop.recordedFrames();
    const auto heard = ctl({"test-click"});
    EXPECT_EQ(heard.status, std::optional<int>(0)) << heard.err;
    EXPECT_EQ(heard.err, "");
    EXPECT_GE(desktop.peakAfter(mark, kHeard, 3000ms), kHeard) << "no test click heard";
    EXPECT_EQ(ctl({"status"}).out, "");
}

// SoundOutage as a bus client hears its announcements, in order.
class OutageAnnouncements final : public QObject {
    Q_OBJECT
public:
    explicit OutageAnnouncements(QDBusConnection& bus) {
        bus.connect(QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
                    QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(changed(QString, QVariantMap, QStringList)));
    }
    std::vector<QString> seen;

public slots:
    void changed(const QString&, const QVariantMap& values, const QStringList&) {
        if (values.contains(QStringLiteral("SoundOutage"))) {
            seen.push_back(values.value(QStringLiteral("SoundOutage")).toString());
        }
    }
};

int peakIconAlpha(DbusMenuClient& client) {
    int peak = -1;
    for (const auto& image : client.iconPixmap()) {
        if (image.width == 22 || peak < 0) {
            peak = image.peakAlpha();
        }
    }
    return peak;
}

TEST_F(KivoCtl, WithoutASoundServerTheMenuSaysSoAndTheIconDimsUntilTheServerIsBack) {
    OutageAnnouncements announcements(*bus);
    startKivo();
    const QString noSound = QStringLiteral("No sound \u2014 the sound server does not answer");
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    MenuNode root = openMenu(client);
    ASSERT_GE(root.children.size(), 3U) << kivoLog();
    EXPECT_EQ(root.children[0].label(), noSound) << kivoLog();
    EXPECT_FALSE(root.children[0].enabled());
    EXPECT_TRUE(root.children[1].isSeparator());
    EXPECT_EQ(root.children[2].label(), QStringLiteral("Interaction Sounds"));
    const int dimmed = peakIconAlpha(client);
    ASSERT_GT(dimmed, 0);

    ASSERT_TRUE(desktop.startSoundServer()) << desktop.logs();
    ASSERT_TRUE(
        waitUntil([&] { return kivoLog().find("Sound is back after") != std::string::npos; }, 60s))
        << kivoLog();
    // Announced on the bus and shown in the menu without anyone asking again.
    EXPECT_TRUE(waitUntil([&] { return !announcements.seen.empty(); }, 5s));
    ASSERT_EQ(announcements.seen, std::vector<QString>{QString()});
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto layout = client.layout();
            return layout && !layout->children.empty() &&
                   layout->children[0].label() == QStringLiteral("Interaction Sounds");
        },
        5s));
    root = openMenu(client);
    for (const MenuNode& node : root.children) {
        EXPECT_NE(node.label(), noSound);
    }
    EXPECT_TRUE(waitUntil([&] { return peakIconAlpha(client) > dimmed; }, 5s))
        << "the icon stayed dimmed: " << peakIconAlpha(client) << " after " << dimmed;
    const auto status = ctl({"status"});
    EXPECT_EQ(status.status, std::optional<int>(0)) << status.err;
    EXPECT_EQ(status.out, "");
}

TEST_F(KivoCtl, ChoicesGoByTheNamesShownInTheUsersLanguage) {
    startKivo();
    const std::map<std::string, std::string> german{
        {"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}};
    const auto listed = ctl({"list"}, german);
    ASSERT_EQ(listed.status, std::optional<int>(0)) << listed.err;
    EXPECT_NE(listed.out.find("\nvoice Wub (Tief)\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\nhapticTickSound Metallic Tick (Metallischer Tick)\n"),
              std::string::npos)
        << listed.out;
    for (const auto& [words, stored] : std::vector<std::pair<std::string, std::string>>{
             {"gepolstert", "Pil\n"}, {"Mechanical", "Tok\n"}, {"Mut", "Mut\n"}}) {
        const auto set = ctl({"set", "voice", words}, german);
        EXPECT_EQ(set.status, std::optional<int>(0)) << words << ": " << set.err;
        EXPECT_EQ(get("voice"), stored) << words;
    }
    const auto refused = ctl({"set", "gestureTheme", "Schwung"}, german);
    EXPECT_EQ(refused.status, std::optional<int>(2));
    EXPECT_EQ(refused.err.rfind("kivo ctl: 'gestureTheme' takes Weiches Wischen, ", 0), 0u)
        << refused.err;
}

TEST_F(KivoCtl, AKeyOrValueOfMegabytesIsRefusedWithAShortQuote) {
    startKivo();
    const QString huge(10 << 20, QLatin1Char('k'));
    for (const auto& [method, arguments] : std::vector<std::pair<QString, QVariantList>>{
             {QStringLiteral("Get"), {huge}},
             {QStringLiteral("Set"), {huge, QVariant::fromValue(QDBusVariant(true))}},
             {QStringLiteral("Set"),
              {QStringLiteral("typingPack"), QVariant::fromValue(QDBusVariant(huge))}}}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("io.kivo.Kivo"),
                                                           QStringLiteral("/io/kivo/Kivo"),
                                                           QStringLiteral("io.kivo.Kivo"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = bus->call(call, QDBus::Block, 20000);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        EXPECT_LT(reply.errorMessage().size(), 160) << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("10485760 bytes")))
            << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(get("typingPack"), "\n");
    EXPECT_TRUE(kivo->running());
}

TEST_F(KivoCtl, AChangeThatCannotBeSavedExitsThreeAndASaveAfterItWritesEverything) {
    const auto path = kivoSettingsPath(desktop);
    startKivo();
    ASSERT_EQ(ctl({"set", "voice", "Tok"}).status, std::optional<int>(0));
    // A folder where the file is: no write can replace it, not even root's.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    auto set = ctl({"set", "volume", "0.5"});
    EXPECT_EQ(set.status, std::optional<int>(3)) << set.err;
    EXPECT_EQ(set.err, "kivo ctl: 'volume' is set to 0.5 but could not be saved (" + path.string() +
                           " cannot be written); it holds until Kivo quits.\n");
    EXPECT_EQ(get("volume"), "0.5\n");
    const auto muted = ctl({"mute"});
    EXPECT_EQ(muted.status, std::optional<int>(3)) << muted.err;
    EXPECT_NE(muted.err.find("Kivo is muted but could not save it"), std::string::npos)
        << muted.err;
    EXPECT_EQ(ctl({"unmute"}).status, std::optional<int>(3));

    std::filesystem::remove(path);
    set = ctl({"set", "typingHaptics", "true"});
    EXPECT_EQ(set.status, std::optional<int>(0)) << set.err;
    // The whole state, not only the key just set: what was set before, what could not be saved,
    // and the login item's first-run mark.
    QSettings file(QString::fromStdString(path.string()), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("voice")).toString(), QStringLiteral("Tok"));
    EXPECT_EQ(file.value(QStringLiteral("volume")).toString(), QStringLiteral("0.5"));
    EXPECT_EQ(file.value(QStringLiteral("typingHaptics")).toString(), QStringLiteral("true"));
    EXPECT_EQ(file.value(QStringLiteral("didSetupLoginItem")).toString(), QStringLiteral("true"));
    EXPECT_NE(kivoLog().find("Settings could not be saved (" + path.string() +
                             " cannot be written) — changes hold until Kivo quits."),
              std::string::npos)
        << kivoLog();
}

TEST_F(KivoCtl, WhatCtlSetIsOnDiskWhenItReturnsAKillNineRightAfterLosesNothing) {
    startKivo();
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"dragVolume", "0.7"}, {"voice", "Plo"}, {"spatialSound", "true"}}) {
        ASSERT_EQ(ctl({"set", key, value}).status, std::optional<int>(0)) << key;
    }
    ::kill(kivo->pid(), SIGKILL);
    EXPECT_TRUE(kivo->waitForExit(10s).has_value());
    QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                   QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("dragVolume")).toString(), QStringLiteral("0.7"));
    EXPECT_EQ(file.value(QStringLiteral("voice")).toString(), QStringLiteral("Plo"));
    EXPECT_EQ(file.value(QStringLiteral("spatialSound")).toString(), QStringLiteral("true"));
}

TEST_F(KivoCtl, WatchPrintsAChangeMadeFromTheTrayMenuAndEndsWithKivo) {
    startKivo();
    const auto out = desktop.root() / "watch.out";
    const auto err = desktop.root() / "watch.err";
    ChildProcess watch({KIVO_EXECUTABLE, "ctl", "watch"},
                       environmentWith(desktop.sessionEnvironment()), out, err);
    // Once a change made over the bus shows, the watcher is listening.
    ASSERT_TRUE(waitUntil(
        [&] {
            ctl({"set", "dragVolume", "0.5"});
            return readAll(out).find("dragVolume 0.5\n") != std::string::npos || !watch.running();
        },
        20s))
        << readAll(err);
    ASSERT_TRUE(watch.running()) << readAll(err);

    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    auto root = openMenu(client);
    const MenuNode* sounds = root.child(QStringLiteral("Interaction Sounds"));
    ASSERT_NE(sounds, nullptr);
    const auto before = readAll(out).size();
    ASSERT_TRUE(client.click(sounds->id)) << client.lastError().toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            return readAll(out).substr(before).find("masterEnabled false\n") != std::string::npos;
        },
        10s))
        << readAll(out);

    kivo->stop();
    EXPECT_EQ(watch.waitForExit(10s), std::optional<int>(1)) << readAll(err);
    EXPECT_EQ(readAll(err), "kivo ctl: Kivo is no longer running\n");
}

// Any client of the session bus can send a Changed signal with Kivo's path and interface, to
// everyone or to the watcher alone: watch prints only what the owner of io.kivo.Kivo announces.
TEST_F(KivoCtl, WatchIgnoresChangedSignalsForgedByAnotherClient) {
    startKivo();
    const auto out = desktop.root() / "watch.out";
    const auto err = desktop.root() / "watch.err";
    ChildProcess watch({KIVO_EXECUTABLE, "ctl", "watch"},
                       environmentWith(desktop.sessionEnvironment()), out, err);
    ASSERT_TRUE(waitUntil(
        [&] {
            ctl({"set", "dragVolume", "0.5"});
            return readAll(out).find("dragVolume 0.5\n") != std::string::npos || !watch.running();
        },
        20s))
        << readAll(err);
    ASSERT_TRUE(watch.running()) << readAll(err);

    const QStringList names = bus->interface()->registeredServiceNames().value();
    const QString kivoName = bus->interface()->serviceOwner(QStringLiteral("io.kivo.Kivo")).value();
    auto forge = [&](const QString& destination) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            destination, QStringLiteral("/io/kivo/Kivo"), QStringLiteral("io.kivo.Kivo"),
            QStringLiteral("Changed"));
        signal << QStringLiteral("forgedKey")
               << QVariant::fromValue(QDBusVariant(QStringLiteral("evil")));
        EXPECT_TRUE(bus->send(signal));
    };
    QDBusMessage broadcast = QDBusMessage::createSignal(
        QStringLiteral("/io/kivo/Kivo"), QStringLiteral("io.kivo.Kivo"), QStringLiteral("Changed"));
    broadcast << QStringLiteral("forgedKey")
              << QVariant::fromValue(QDBusVariant(QStringLiteral("evil")));
    EXPECT_TRUE(bus->send(broadcast));
    for (const QString& name : names) { // each client directly, the watcher among them
        if (name.startsWith(QLatin1Char(':')) && name != kivoName && name != bus->baseService()) {
            forge(name);
        }
    }
    // A round trip: the bus has taken the forged signals before anything that follows.
    bus->interface()->isServiceRegistered(QStringLiteral("io.kivo.Kivo"));
    // The real change comes after the forged ones: once it is printed, they would have been too.
    ASSERT_EQ(ctl({"set", "dragVolume", "0.25"}).status, std::optional<int>(0));
    EXPECT_TRUE(
        waitUntil([&] { return readAll(out).find("dragVolume 0.25\n") != std::string::npos; }, 10s))
        << readAll(out);
    EXPECT_EQ(readAll(out).find("forgedKey"), std::string::npos) << readAll(out);
    EXPECT_TRUE(watch.running()) << readAll(err);
}

// The way out where no tray shows a menu: `quit` returns once Kivo has ended, which it does with
// status 0 as after "Quit Kivo".
TEST_F(KivoCtl, QuitEndsKivoAndReturnsOnceItHasEnded) {
    startKivo();
    const auto quit = ctl({"quit"});
    EXPECT_EQ(quit.status, std::optional<int>(0)) << quit.err;
    EXPECT_EQ(quit.out, "");
    EXPECT_EQ(quit.err, "");
    EXPECT_FALSE(bus->interface()->isServiceRegistered(QStringLiteral("io.kivo.Kivo")).value());
    EXPECT_EQ(kivo->waitForExit(5s), std::optional<int>(0)) << kivoLog();
    const auto again = ctl({"quit"});
    EXPECT_EQ(again.status, std::optional<int>(1));
    EXPECT_EQ(again.err, "kivo ctl: Kivo is not running\n");
}

TEST_F(KivoCtl, IntrospectionIsTheInstalledInterfaceFile) {
    startKivo();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("io.kivo.Kivo"), QStringLiteral("/io/kivo/Kivo"),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus->call(call, QDBus::Block, 5000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QString live = reply.arguments().value(0).toString();
    QString shipped = QString::fromStdString(readAll(KIVO_DBUS_INTERFACE_FILE));
    // The file's one interface, compared without the layout.
    const auto start = shipped.indexOf(QStringLiteral("<interface"));
    const auto end = shipped.indexOf(QStringLiteral("</interface>"));
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);
    const auto squeeze = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\s+")));
    };
    const QString interface = squeeze(shipped.mid(start, end - start + 12));
    EXPECT_TRUE(squeeze(live).contains(interface)) << live.toStdString();
}

// `kivo settings` with no Kivo running starts one detached from the terminal (a session of its
// own, stdio on /dev/null) and returns once it is on the bus with its settings window asked
// for; a second `kivo settings` asks the running one and opens no second window.
TEST_F(KivoCtl, SettingsStartsKivoDetachedAndReturnsThenShowsTheSameWindow) {
    X11Windows x11(desktop.display());
    ASSERT_TRUE(x11.connected());
    const auto started = run({"settings"});
    ASSERT_EQ(started.status, std::optional<int>(0)) << started.err;
    EXPECT_EQ(started.err, "");
    const QRegularExpression line(
        QStringLiteral("^kivo: started Kivo in the background \\(pid (\\d+)\\)\\n$"));
    const auto match = line.match(QString::fromStdString(started.out));
    ASSERT_TRUE(match.hasMatch()) << started.out;
    const pid_t pid = match.captured(1).toInt();
    EXPECT_TRUE(bus->interface()->isServiceRegistered(QStringLiteral("io.kivo.Kivo")).value());
    EXPECT_EQ(bus->interface()->servicePid(QStringLiteral("io.kivo.Kivo")).value(),
              static_cast<uint>(pid));
    EXPECT_EQ(getsid(pid), pid) << "not the leader of a session of its own";
    for (const char* fd : {"0", "1", "2"}) {
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(
                      std::filesystem::path("/proc") / std::to_string(pid) / "fd" / fd, error),
                  "/dev/null")
            << "fd " << fd;
    }
    EXPECT_TRUE(waitUntil([&] { return x11.mapped("Kivo Settings").size() == 1; }, 20s));

    const auto again = run({"settings"});
    EXPECT_EQ(again.status, std::optional<int>(0)) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_FALSE(waitUntil([&] { return x11.mapped("Kivo Settings").size() > 1; }, 1s));

    const auto quit = ctl({"quit"});
    EXPECT_EQ(quit.status, std::optional<int>(0)) << quit.err;
    // Not this test's child: gone, or a zombie its new parent has yet to reap.
    const auto stat = std::filesystem::path("/proc") / std::to_string(pid) / "stat";
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string text = readAll(stat);
            const auto state = text.rfind(')');
            return text.empty() || (state != std::string::npos && text.substr(state, 4) == ") Z ");
        },
        5s))
        << "Kivo still runs after kivo ctl quit";
}

// A Kivo that cannot start (here: no such display platform) is reported by `kivo settings`, which
// says where its lines went, since a detached Kivo has no terminal.
TEST_F(KivoCtl, SettingsSaysSoWhenTheKivoItStartedEndsAtOnce) {
    auto env = desktop.sessionEnvironment();
    env["QT_QPA_PLATFORM"] = "no-such-platform";
    const auto out = desktop.root() / "settings.out";
    const auto err = desktop.root() / "settings.err";
    ChildProcess settings({KIVO_EXECUTABLE, "settings"}, environmentWith(env), out, err);
    EXPECT_TRUE(waitUntil([&] { return !settings.running(); }, 30s));
    EXPECT_EQ(settings.waitForExit(0ms), std::optional<int>(1));
    EXPECT_EQ(readAll(err), "kivo: Kivo ended as it started (exit status 1); its messages are in "
                            "the system log (journalctl --user -t kivo)\n");
    EXPECT_FALSE(bus->interface()->isServiceRegistered(QStringLiteral("io.kivo.Kivo")).value());
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ctl_test.moc"
