// Guards the settings and About windows as the tray application opens them: the real kivo
// process under a private Xvfb and session bus, its menu clicked through com.canonical.dbusmenu.
// A left click on the icon (Activate) and "Settings…" map one fixed 440 × 560 window titled
// "Kivo Settings" however often they are used, "About Kivo" one fixed 380 × 470 window, both
// with the application's icon and the WM_CLASS its desktop entry names, and loading their QML
// logs nothing. A settings window destroyed from outside opens again; a Qt Quick module missing
// from the import path gets a message titled like the window and one log line, and the tray
// lives on.

#include "TrayTestRig.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <fstream>
#include <ostream>
#include <regex>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

// True when the process has a Qt Quick library mapped (its pages cost the tray's memory).
bool mapsQtQuick(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6Quick") != std::string::npos ||
            line.find("libQt6Qml") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class TrayWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        bus = connectToDesktopBus(desktop, QStringLiteral("windows-test"));
        ASSERT_TRUE(bus->isConnected()) << bus->lastError().message().toStdString();
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered());
        x11 = std::make_unique<X11Windows>(desktop.display());
        ASSERT_TRUE(x11->connected()) << desktop.display();
        markLoginItemSetUp(desktop);
    }

    void TearDown() override {
        kivo.reset();
        x11.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("windows-test"));
    }

    std::string kivoLog() const { return readAll(desktop.root() / "kivo.log"); }

    void clickMenuItem(DbusMenuClient& client, const QString& label) {
        ASSERT_TRUE(client.aboutToShow(0)) << client.lastError().toStdString();
        const auto root = client.layout();
        ASSERT_TRUE(root.has_value()) << client.lastError().toStdString();
        const MenuNode* item = root->child(label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        ASSERT_TRUE(client.click(item->id)) << client.lastError().toStdString();
    }

    // Waits until exactly `count` windows titled `title` are mapped, then returns them.
    std::vector<MappedWindow> waitForWindows(const std::string& title, std::size_t count) {
        std::vector<MappedWindow> windows;
        waitUntil(
            [&] {
                windows = x11->mapped(title);
                return windows.size() == count;
            },
            10s);
        return windows;
    }

    // The StartupWMClass of the desktop entry, "" when it names none.
    static std::string startupWmClass() {
        std::ifstream entry(std::filesystem::path(KIVO_RESOURCE_DIR) / "desktop" /
                            "io.kivo.Kivo.desktop");
        std::string line;
        while (std::getline(entry, line)) {
            if (line.rfind("StartupWMClass=", 0) == 0) {
                return line.substr(std::string_view("StartupWMClass=").size());
            }
        }
        return {};
    }

    // A copy of kivo in <root>/install/bin with its resources and, unless `withModule` is
    // false, the build's windows module beside it; returns the executable.
    std::filesystem::path installCopy(bool withModule) {
        const auto bin = desktop.root() / "install" / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(KIVO_EXECUTABLE, bin / "kivo");
        std::filesystem::create_directories(bin.parent_path() / "share");
        std::filesystem::create_directory_symlink(KIVO_RESOURCE_DIR,
                                                  bin.parent_path() / "share" / "kivo");
        if (withModule) {
            const auto built = (std::filesystem::path(KIVO_EXECUTABLE).parent_path() /
                                KIVO_SETTINGS_UI_MODULE_FROM_BINDIR)
                                   .lexically_normal();
            const auto module = (bin / KIVO_SETTINGS_UI_MODULE_FROM_BINDIR).lexically_normal();
            std::filesystem::create_directories(module.parent_path());
            std::filesystem::create_symlink(built, module);
        }
        return bin / "kivo";
    }

    PrivateDesktop desktop{false};
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<X11Windows> x11;
    std::unique_ptr<ChildProcess> kivo;
};

TEST_F(TrayWindows, SettingsAndAboutOpenOnceFromTheMenu) {
    kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                          environmentWith(desktop.sessionEnvironment()),
                                          desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
    ASSERT_TRUE(kivo->running()) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    EXPECT_TRUE(x11->mapped("Kivo Settings").empty());
    // Tray only: the windows' module and Qt Quick are not loaded yet.
    EXPECT_FALSE(mapsQtQuick(kivo->pid()));

    ASSERT_TRUE(client.activate(10, 10)) << client.lastError().toStdString(); // a left click
    auto settings = waitForWindows("Kivo Settings", 1);
    EXPECT_TRUE(mapsQtQuick(kivo->pid()));
    ASSERT_EQ(settings.size(), 1U) << kivoLog();
    EXPECT_EQ(settings[0].width, 440);
    EXPECT_EQ(settings[0].height, 560);
    EXPECT_TRUE(settings[0].fixedSize);
    // Docks link the window to the desktop entry by WM_CLASS (StartupWMClass), and show its
    // icon.
    EXPECT_EQ(settings[0].wmInstance, "kivo");
    EXPECT_EQ(settings[0].wmClass, startupWmClass());
    EXPECT_TRUE(settings[0].hasIcon);

    // Chosen from the menu: the same window, not a second one.
    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(waitUntil([&] { return x11->mapped("Kivo Settings").size() > 1; }, 1s));

    clickMenuItem(client, QStringLiteral("About Kivo"));
    auto about = waitForWindows("About Kivo", 1);
    ASSERT_EQ(about.size(), 1U) << kivoLog();
    EXPECT_EQ(about[0].width, 380);
    EXPECT_EQ(about[0].height, 470);
    EXPECT_TRUE(about[0].fixedSize);
    EXPECT_EQ(about[0].wmClass, startupWmClass());
    EXPECT_TRUE(about[0].hasIcon);
    clickMenuItem(client, QStringLiteral("About Kivo"));
    EXPECT_FALSE(waitUntil([&] { return x11->mapped("About Kivo").size() > 1; }, 1s));

    // QML reports its problems as warnings naming the file.
    EXPECT_EQ(kivoLog().find("qrc:/qt/qml/Kivo/SettingsUi"), std::string::npos) << kivoLog();
    EXPECT_EQ(kivoLog().find("could not be loaded"), std::string::npos) << kivoLog();

    ASSERT_TRUE(client.aboutToShow(0));
    const auto root = client.layout();
    ASSERT_TRUE(root.has_value());
    client.click(root->child(QStringLiteral("Quit Kivo"))->id); // may end before it replies
    EXPECT_EQ(kivo->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

// The tray menu in the user's language: Qt takes it from LANGUAGE (even beside LC_ALL=C) or
// from LC_ALL / LANG; German has a catalogue, so the menu reads German and its items still act.
struct LanguageCase {
    const char* language;
    const char* lcAll;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll;
}

class TrayLanguage : public TrayWindows, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TrayLanguage, GermanEnvironmentGivesTheGermanMenu) {
    auto env = desktop.sessionEnvironment();
    env["LANGUAGE"] = GetParam().language;
    env["LC_ALL"] = GetParam().lcAll;
    env["LANG"] = "";
    env["LC_MESSAGES"] = "";
    kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                          environmentWith(env), desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
    ASSERT_TRUE(kivo->running()) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    ASSERT_TRUE(client.aboutToShow(0)) << client.lastError().toStdString();
    const auto root = client.layout();
    ASSERT_TRUE(root.has_value()) << client.lastError().toStdString();
    for (const char* title : {"Interaktionsklänge", "Testklick abspielen", "Einstellungen \u2026",
                              "Über Kivo", "Kivo beenden"}) {
        EXPECT_NE(root->child(QString::fromUtf8(title)), nullptr) << title;
    }
    EXPECT_EQ(root->child(QStringLiteral("Quit Kivo")), nullptr);
    const MenuNode* quit = root->child(QStringLiteral("Kivo beenden"));
    ASSERT_NE(quit, nullptr);
    client.click(quit->id);
    EXPECT_EQ(kivo->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

INSTANTIATE_TEST_SUITE_P(Environment, TrayLanguage,
                         ::testing::Values(LanguageCase{"de", "C"},
                                           LanguageCase{"", "de_DE.UTF-8"}),
                         [](const auto& testInfo) {
                             return std::string(*testInfo.param.language != '\0' ? "LANGUAGE"
                                                                                 : "LC_ALL");
                         });

// A copy of kivo whose windows' module is missing or is no library: choosing Settings… and
// About Kivo logs one line naming the module, shows no window, and the tray keeps working.
class TrayWithoutWindowModule : public TrayWindows,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(TrayWithoutWindowModule, LogsOneLineAndKeepsTheTray) {
    const auto bin = desktop.root() / "install" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(KIVO_EXECUTABLE, bin / "kivo");
    std::filesystem::create_directories(bin.parent_path() / "share");
    std::filesystem::create_directory_symlink(KIVO_RESOURCE_DIR,
                                              bin.parent_path() / "share" / "kivo");
    const auto module = (bin / KIVO_SETTINGS_UI_MODULE_FROM_BINDIR).lexically_normal();
    if (std::string_view(GetParam()) == "broken") {
        std::filesystem::create_directories(module.parent_path());
        std::ofstream(module) << "not a library\n";
    }
    kivo = std::make_unique<ChildProcess>(std::vector<std::string>{(bin / "kivo").string()},
                                          environmentWith(desktop.sessionEnvironment()),
                                          desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
    ASSERT_TRUE(kivo->running()) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();

    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    clickMenuItem(client, QStringLiteral("About Kivo"));
    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    // The menu still answers after the three failed openings, and no window appeared.
    ASSERT_TRUE(client.aboutToShow(0)) << kivoLog();
    EXPECT_TRUE(x11->mapped("Kivo Settings").empty());
    EXPECT_TRUE(x11->mapped("About Kivo").empty());
    EXPECT_FALSE(mapsQtQuick(kivo->pid()));
    const std::string log = kivoLog();
    const std::string line =
        "Settings and About windows unavailable: cannot load " + module.string();
    const auto first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("windows unavailable", first + line.size()), std::string::npos) << log;

    const auto root = client.layout();
    ASSERT_TRUE(root.has_value());
    client.click(root->child(QStringLiteral("Quit Kivo"))->id);
    EXPECT_EQ(kivo->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

INSTANTIATE_TEST_SUITE_P(Module, TrayWithoutWindowModule, ::testing::Values("missing", "broken"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

// Another client destroys the settings window (as `xdotool windowclose` or a window manager's
// forced close that keeps the connection do): choosing Settings… again shows it again, where
// it reported success and showed nothing until a restart.
TEST_F(TrayWindows, SettingsOpensAgainAfterItsWindowWasDestroyedFromOutside) {
    kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                          environmentWith(desktop.sessionEnvironment()),
                                          desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    auto shown = waitForWindows("Kivo Settings", 1);
    ASSERT_EQ(shown.size(), 1U) << kivoLog();

    x11->destroy(shown[0].id);
    ASSERT_TRUE(waitUntil([&] { return x11->mapped("Kivo Settings").empty(); }, 5s));
    EXPECT_TRUE(waitUntil(
        [&] { return kivoLog().find("destroyed from outside") != std::string::npos; }, 5s))
        << kivoLog();

    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    const auto again = waitForWindows("Kivo Settings", 1);
    ASSERT_EQ(again.size(), 1U) << kivoLog();
    EXPECT_NE(again[0].id, shown[0].id);
    EXPECT_EQ(again[0].width, 440);
    EXPECT_EQ(again[0].height, 560);
    EXPECT_TRUE(kivo->running());

    const auto root = client.layout();
    ASSERT_TRUE(root.has_value());
    client.click(root->child(QStringLiteral("Quit Kivo"))->id);
    EXPECT_EQ(kivo->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

// A copy of kivo whose Qt Quick import path lacks QtQuick.Layouts (its qt.conf points at a
// copy of the system's QML tree without it, as a package without that module leaves it):
// Settings… and About Kivo each show a message titled like their window that names the module,
// the cause is logged once per window, and the tray keeps working.
TEST_F(TrayWindows, AMissingQmlModuleIsAMessageNotACrash) {
    const auto executable = installCopy(true);
    const auto qml = desktop.root() / "install" / "qml";
    const std::filesystem::path systemQml(
        QLibraryInfo::path(QLibraryInfo::QmlImportsPath).toStdString());
    std::filesystem::create_directories(qml / "QtQuick");
    for (const auto& entry : std::filesystem::directory_iterator(systemQml)) {
        if (entry.path().filename() != "QtQuick") {
            std::filesystem::create_directory_symlink(entry.path(), qml / entry.path().filename());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(systemQml / "QtQuick")) {
        if (entry.path().filename() != "Layouts") {
            std::filesystem::create_symlink(entry.path(),
                                            qml / "QtQuick" / entry.path().filename());
        }
    }
    {
        std::ofstream conf(executable.parent_path() / "qt.conf");
        conf << "[Paths]\n";
        for (const auto& [key, path] :
             std::vector<std::pair<const char*, QLibraryInfo::LibraryPath>>{
                 {"Prefix", QLibraryInfo::PrefixPath},
                 {"Libraries", QLibraryInfo::LibrariesPath},
                 {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
                 {"Plugins", QLibraryInfo::PluginsPath},
                 {"ArchData", QLibraryInfo::ArchDataPath},
                 {"Data", QLibraryInfo::DataPath},
                 {"Translations", QLibraryInfo::TranslationsPath}}) {
            conf << key << "=" << QLibraryInfo::path(path).toStdString() << "\n";
        }
        conf << "QmlImports=" << qml.string() << "\n";
    }
    kivo = std::make_unique<ChildProcess>(std::vector<std::string>{executable.string()},
                                          environmentWith(desktop.sessionEnvironment()),
                                          desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
    ASSERT_TRUE(kivo->running()) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();

    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    const auto message = waitForWindows("Kivo Settings", 1);
    ASSERT_EQ(message.size(), 1U) << kivoLog();
    EXPECT_NE(message[0].height, 560) << "the message, not the window";
    clickMenuItem(client, QStringLiteral("Settings\u2026"));
    clickMenuItem(client, QStringLiteral("About Kivo"));
    EXPECT_EQ(waitForWindows("About Kivo", 1).size(), 1U) << kivoLog();
    ASSERT_TRUE(client.aboutToShow(0)) << kivoLog();
    EXPECT_TRUE(kivo->running());

    const std::string log = kivoLog();
    const std::regex line(
        R"(SettingsWindow\.qml could not be loaded: [^\n]*module "QtQuick\.Layouts" is not installed)");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    const auto first = log.find("SettingsWindow.qml could not be loaded");
    EXPECT_EQ(log.find("SettingsWindow.qml could not be loaded", first + 1), std::string::npos)
        << "one line for any number of openings:\n"
        << log;

    const auto root = client.layout();
    ASSERT_TRUE(root.has_value());
    client.click(root->child(QStringLiteral("Quit Kivo"))->id);
    EXPECT_EQ(kivo->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
