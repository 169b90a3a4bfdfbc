#pragma once

// What the suites that drive the real kivo on a PrivateDesktop share: its session bus joined
// under a name of the test's own, the settings file a launch reads, the wait for the status
// item to appear, the menu read as a panel opens it, and the level a sound is heard at.

#include "ChildProcess.h"
#include "DbusMenuClient.h"
#include "PrivateDesktop.h"
#include "StatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QSettings>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace kivo::test {

// A sound is "heard" when the monitor carries a sample above this level (0…1 full scale);
// silence on a null sink is exact zeros.
constexpr double kHeard = 0.01;

// The whole file; empty when it cannot be read.
inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's own connection to the desktop's session bus; disconnect it by `name`.
inline std::unique_ptr<QDBusConnection> connectToDesktopBus(const PrivateDesktop& desktop,
                                                            const QString& name) {
    return std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()), name));
}

// The settings file kivo reads in this desktop's session.
inline std::filesystem::path kivoSettingsPath(const PrivateDesktop& desktop) {
    return desktop.configHome() / "Kivo" / "Kivo.conf";
}

// Records the login item as set up, so a launch does not register one.
inline void markLoginItemSetUp(const PrivateDesktop& desktop) {
    const auto settingsPath = kivoSettingsPath(desktop);
    std::filesystem::create_directories(settingsPath.parent_path());
    QSettings file(QString::fromStdString(settingsPath.string()), QSettings::IniFormat);
    file.setValue(QStringLiteral("didSetupLoginItem"), true);
}

// Waits up to 20 s until `kivo` registered its status item or ended; true when either happened.
inline bool waitForStatusItemOrExit(const StatusNotifierWatcher& watcher, ChildProcess& kivo) {
    using namespace std::chrono_literals;
    return waitUntil([&] { return !watcher.items().isEmpty() || !kivo.running(); }, 20s);
}

// Announces an opening, as a panel does, and reads the layout.
inline MenuNode openMenu(DbusMenuClient& client) {
    EXPECT_TRUE(client.aboutToShow(0)) << client.lastError().toStdString();
    auto root = client.layout();
    EXPECT_TRUE(root.has_value()) << client.lastError().toStdString();
    return root.value_or(MenuNode{});
}

} // namespace kivo::test
