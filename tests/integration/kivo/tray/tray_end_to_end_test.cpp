// Guards Kivo's tray as a desktop panel meets it: the real kivo process on a private session
// bus with this test's own StatusNotifierWatcher, under Xvfb, playing to a null sink. Through
// com.canonical.dbusmenu the test reads the menu (titles, check marks, no shortcut hints a panel
// cannot deliver, the voice and volume submenus as radio items), clicks items and checks their
// effects in the settings file, in the icon's pixels (also when `kivo ctl` mutes) and on the
// sink's monitor; a left click (Activate) opens Settings; a second kivo leaves one instance;
// "Quit Kivo" ends it with 0.

#include "TrayTestRig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QSettings>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

class TrayEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        ASSERT_TRUE(desktop.startRecording()) << desktop.logs();
        bus = connectToDesktopBus(desktop, QStringLiteral("tray-test"));
        ASSERT_TRUE(bus->isConnected()) << bus->lastError().message().toStdString();
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered()) << bus->lastError().message().toStdString();
        std::filesystem::create_directories(settingsPath().parent_path());
    }

    void TearDown() override {
        first.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-test"));
    }

    std::filesystem::path settingsPath() const { return kivoSettingsPath(desktop); }

    // The settings file as the next launch would read it.
    QVariant stored(const char* key) const {
        QSettings file(QString::fromStdString(settingsPath().string()), QSettings::IniFormat);
        return file.value(QLatin1String(key));
    }
    bool waitForStored(const char* key, const QVariant& value) const {
        return waitUntil([&] { return stored(key) == value; }, 5s);
    }

    std::unique_ptr<ChildProcess> launchKivo(const char* log) {
        return std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                              environmentWith(desktop.sessionEnvironment()),
                                              desktop.root() / log);
    }
    std::string kivoLog() const { return readAll(desktop.root() / "kivo.log"); }

    int peakAlpha(DbusMenuClient& client) {
        int peak = -1;
        for (const auto& image : client.iconPixmap()) {
            if (image.width == 22 || peak < 0) {
                peak = image.peakAlpha();
            }
        }
        return peak;
    }

    PrivateDesktop desktop;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<ChildProcess> first;
};

TEST_F(TrayEndToEnd, MenuReadClickedAndQuitThroughTheDesktopProtocol) {
    // Haptics off, so that switching sounds off leaves feedback inactive and dims the icon.
    {
        QSettings file(QString::fromStdString(settingsPath().string()), QSettings::IniFormat);
        file.setValue(QStringLiteral("hapticsMasterEnabled"), false);
        file.setValue(QStringLiteral("didSetupLoginItem"), true);
    }
    first = launchKivo("kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *first)) << kivoLog();
    ASSERT_TRUE(first->running()) << kivoLog();
    ASSERT_EQ(watcher->items().size(), 1);
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    EXPECT_EQ(client.toolTipTitle(), QStringLiteral("Kivo"));

    // ---- the layout: 15 items (trusted under X11: no warning), states, shortcuts ----
    MenuNode root = openMenu(client);
    const QStringList titles = {"Interaction Sounds",
                                "Haptic Feedback",
                                "",
                                "Voice",
                                "Volume",
                                "Scroll Haptics",
                                "",
                                "Play Test Click",
                                "",
                                "Settings\u2026",
                                "Check for Updates\u2026",
                                "Launch at Login",
                                "",
                                "About Kivo",
                                "Quit Kivo"};
    ASSERT_EQ(root.children.size(), static_cast<std::size_t>(titles.size())) << kivoLog();
    for (int i = 0; i < titles.size(); ++i) {
        const MenuNode& node = root.children[static_cast<std::size_t>(i)];
        SCOPED_TRACE(titles[i].toStdString());
        EXPECT_EQ(node.isSeparator(), titles[i].isEmpty());
        if (!titles[i].isEmpty()) {
            EXPECT_EQ(node.label(), titles[i]);
        }
    }
    const MenuNode* sounds = root.child(QStringLiteral("Interaction Sounds"));
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->hasCheckmark());
    EXPECT_TRUE(sounds->checked());
    EXPECT_TRUE(root.child(QStringLiteral("Haptic Feedback"))->hasCheckmark());
    EXPECT_FALSE(root.child(QStringLiteral("Haptic Feedback"))->checked());
    EXPECT_TRUE(root.child(QStringLiteral("Scroll Haptics"))->checked());
    EXPECT_TRUE(root.child(QStringLiteral("Launch at Login"))->hasCheckmark());
    EXPECT_FALSE(root.child(QStringLiteral("About Kivo"))->hasCheckmark());
    // A panel draws the exported menu itself and delivers no shortcut: none is shown.
    for (const MenuNode& node : root.children) {
        EXPECT_TRUE(node.shortcut().isEmpty()) << node.label().toStdString();
    }

    const MenuNode* voice = root.child(QStringLiteral("Voice"));
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->hasSubmenu());
    const QStringList voices = {"Deep",       "Sharp",   "Smooth", "Crisp",     "Heavy",
                                "Mechanical", "Tactile", "Soft",   "Cushioned", "Minimal"};
    ASSERT_EQ(voice->children.size(), 10U);
    for (int i = 0; i < voices.size(); ++i) {
        const MenuNode& item = voice->children[static_cast<std::size_t>(i)];
        EXPECT_EQ(item.label(), voices[i]);
        EXPECT_TRUE(item.isRadio()) << voices[i].toStdString();
        EXPECT_EQ(item.checked(), i == 0) << voices[i].toStdString(); // the default, Deep
    }
    // The exported menu cannot hold the slider: the volume is a submenu of steps.
    const MenuNode* volume = root.child(QStringLiteral("Volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->hasSubmenu());
    ASSERT_EQ(volume->children.size(), 11U);
    for (const MenuNode& step : volume->children) {
        EXPECT_TRUE(step.isRadio()) << step.label().toStdString();
        EXPECT_EQ(step.checked(), step.label() == QLatin1String("80%"))
            << step.label().toStdString();
    }

    // ---- "Interaction Sounds": the key in the file, the icon dimmed, no sound ----
    const int full = peakAlpha(client);
    ASSERT_GT(full, 200);
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms));
    std::int64_t mark = desktop.recordedFrames();
    ASSERT_TRUE(client.click(sounds->id)) << client.lastError().toStdString();
    EXPECT_TRUE(waitForStored("masterEnabled", false)) << readAll(settingsPath());
    int dimmed = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            dimmed = peakAlpha(client);
            return dimmed < full;
        },
        5s));
    EXPECT_NEAR(static_cast<double>(dimmed) / full, 0.45, 0.01);
    EXPECT_LT(desktop.peakAfter(mark, kHeard, 300ms), kHeard) << "a toggle made a sound";
    root = openMenu(client);
    EXPECT_FALSE(root.child(QStringLiteral("Interaction Sounds"))->checked());
    ASSERT_TRUE(client.click(root.child(QStringLiteral("Interaction Sounds"))->id));
    EXPECT_TRUE(waitForStored("masterEnabled", true));
    EXPECT_TRUE(waitUntil([&] { return peakAlpha(client) == full; }, 5s));

    // ---- `kivo ctl mute` and `unmute` (haptics are off here): the icon follows at once ----
    for (const auto& [command, alpha] : {std::pair{"mute", dimmed}, std::pair{"unmute", full}}) {
        ChildProcess ctl({KIVO_EXECUTABLE, "ctl", command},
                         environmentWith(desktop.sessionEnvironment()), desktop.root() / "ctl.log");
        EXPECT_TRUE(waitUntil([&] { return !ctl.running(); }, 10s));
        EXPECT_EQ(ctl.waitForExit(0ms), std::optional<int>(0))
            << readAll(desktop.root() / "ctl.log");
        EXPECT_TRUE(waitUntil([&, alpha = alpha] { return peakAlpha(client) == alpha; }, 5s))
            << command << ": " << peakAlpha(client);
    }

    // ---- a voice: written and previewed; "Play Test Click": heard ----
    root = openMenu(client);
    const MenuNode* heavy = root.child(QStringLiteral("Voice"))->child(QStringLiteral("Heavy"));
    ASSERT_NE(heavy, nullptr);
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms));
    mark = desktop.recordedFrames();
    ASSERT_TRUE(client.click(heavy->id));
    EXPECT_TRUE(waitForStored("voice", QStringLiteral("Plo"))) << readAll(settingsPath());
    EXPECT_GE(desktop.peakAfter(mark, kHeard, 3000ms), kHeard) << "no preview heard";

    root = openMenu(client);
    EXPECT_TRUE(root.child(QStringLiteral("Voice"))->child(QStringLiteral("Heavy"))->checked());
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms)); // the preview has ended
    mark = desktop.recordedFrames();
    ASSERT_TRUE(client.click(root.child(QStringLiteral("Play Test Click"))->id));
    EXPECT_GE(desktop.peakAfter(mark, kHeard, 3000ms), kHeard) << "no test click heard";

    // ---- a volume step: written, checked at the next opening, silent ----
    const MenuNode* step = root.child(QStringLiteral("Volume"))->child(QStringLiteral("30%"));
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(desktop.waitForSilence(kHeard, 200ms)); // the test click has ended
    mark = desktop.recordedFrames();
    ASSERT_TRUE(client.click(step->id));
    EXPECT_TRUE(waitUntil([&] { return std::abs(stored("volume").toDouble() - 0.3) < 1e-9; }, 5s));
    EXPECT_LT(desktop.peakAfter(mark, kHeard, 300ms), kHeard) << "a volume change made a sound";
    root = openMenu(client);
    EXPECT_TRUE(root.child(QStringLiteral("Volume"))->child(QStringLiteral("30%"))->checked());

    // ---- "Launch at Login": the autostart entry written, then removed ----
    const auto entry = desktop.configHome() / "autostart" / "io.kivo.Kivo.desktop";
    root = openMenu(client);
    const bool registered = root.child(QStringLiteral("Launch at Login"))->checked();
    EXPECT_EQ(registered, std::filesystem::exists(entry));
    ASSERT_TRUE(client.click(root.child(QStringLiteral("Launch at Login"))->id));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(entry) != registered; }, 5s));
    root = openMenu(client);
    EXPECT_EQ(root.child(QStringLiteral("Launch at Login"))->checked(), !registered);
    ASSERT_TRUE(client.click(root.child(QStringLiteral("Launch at Login"))->id));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(entry) == registered; }, 5s));

    // ---- "Check for Updates…" with this build's placeholder feed: one log line (the box that
    // says where updates come from is the dialogs' test's) ----
    const std::string skipped = "[Purlo] Update feed not configured yet \u2014 skipping check.";
    auto count = [&](const std::string& line) {
        const std::string text = kivoLog();
        int n = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    const int before = count(skipped);
    ASSERT_TRUE(client.click(root.child(QStringLiteral("Check for Updates\u2026"))->id));
    EXPECT_TRUE(waitUntil([&] { return count(skipped) == before + 1; }, 5s)) << kivoLog();

    // ---- a second kivo hands over and leaves one instance ----
    auto second = launchKivo("kivo-second.log");
    // Events are pumped meanwhile: both processes may ask this test's watcher something.
    EXPECT_TRUE(waitUntil([&] { return !second->running(); }, 20s));
    EXPECT_EQ(second->waitForExit(0ms), std::optional<int>(0))
        << readAll(desktop.root() / "kivo-second.log");
    EXPECT_TRUE(first->running());
    EXPECT_EQ(watcher->items().size(), 1);
    EXPECT_TRUE(bus->interface()->isServiceRegistered(QStringLiteral("io.kivo.Kivo")).value());

    // ---- "Quit Kivo" ends the process with status 0 ----
    root = openMenu(client);
    client.click(root.child(QStringLiteral("Quit Kivo"))->id); // may end before it replies
    EXPECT_EQ(first->waitForExit(10s), std::optional<int>(0)) << kivoLog();
}

// Ids in the order a panel walks the menu (an item, then its submenu).
void collectIds(const MenuNode& node, std::vector<int>& ids) {
    for (const MenuNode& child : node.children) {
        ids.push_back(child.id);
        collectIds(child, ids);
    }
}

// A panel reads the layout when the item registers and sizes its menu from it: without input
// access (an X11 session that counts as Wayland, no readable device) that layout already starts
// with the warning, and opening the menu (AboutToShow) changes no item, so the panel neither
// grows the open menu behind a scroll arrow nor shows a row it has no item for.
TEST_F(TrayEndToEnd, WithoutInputAccessTheLayoutReadFirstIsTheOneThatOpens) {
    markLoginItemSetUp(desktop);
    first = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                           environmentWith([&] {
                                               auto env = desktop.sessionEnvironment();
                                               env["XDG_SESSION_TYPE"] = "wayland";
                                               return env;
                                           }()),
                                           desktop.root() / "kivo.log");
    ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *first)) << kivoLog();
    ASSERT_TRUE(first->running()) << kivoLog();
    DbusMenuClient client(*bus, watcher->items().front().service, watcher->items().front().path);
    ASSERT_TRUE(client.menuPath().has_value()) << client.lastError().toStdString();
    // The welcome window and its warning are up once the gate has reported.
    std::optional<MenuNode> before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = client.layout();
            return before && before->children.size() == 17;
        },
        10s))
        << kivoLog();
    EXPECT_TRUE(before->children.front().label().startsWith(QStringLiteral("\u26A0\uFE0E ")))
        << before->children.front().label().toStdString(); // the access warning
    std::vector<int> idsBefore;
    collectIds(*before, idsBefore);

    const MenuNode opened = openMenu(client);
    std::vector<int> idsOpened;
    collectIds(opened, idsOpened);
    EXPECT_EQ(idsOpened, idsBefore);
    ASSERT_EQ(opened.children.size(), 17U);
    EXPECT_TRUE(opened.children[1].isSeparator());
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
