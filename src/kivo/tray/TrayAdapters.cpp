#include "kivo/tray/TrayAdapters.h"

#include "platform/linux/audio/SystemAudioOutput.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

namespace kivo::cli {

namespace {

// Starts the haptic performer and, when udev's monitor is there, watches it on the main loop so
// pads plugged in later are found.
std::unique_ptr<QSocketNotifier> startHaptics(haptics::EvdevHapticPerformer& haptics) {
    haptics.start();
    if (haptics.monitorFd() < 0) {
        return nullptr;
    }
    auto hotplug = std::make_unique<QSocketNotifier>(haptics.monitorFd(), QSocketNotifier::Read);
    QObject::connect(hotplug.get(), &QSocketNotifier::activated, hotplug.get(),
                     [&haptics] { haptics.handleMonitorEvent(); });
    return hotplug;
}

// The grants run the helper installed beside this executable through pkexec; their help page is
// the one in the resource directory in use.
PolkitAccessRequests::Paths grantPaths(const std::filesystem::path& resourceDir) {
    return {QStringLiteral("/usr/bin/pkexec"),
            PolkitAccessRequests::helperPathFor(QCoreApplication::applicationDirPath()),
            QString::fromStdString((resourceDir / "help" / "input-access.html").string())};
}

// The autostart entry starts the program at its path on disk, also after a package upgrade
// replaced the file this process runs from.
std::filesystem::path autostartProgram(const std::filesystem::path& executable) {
    return XdgAutostartService::runningExecutable().value_or(executable);
}

} // namespace

TrayAdapters::TrayAdapters(const std::filesystem::path& resourceDir,
                           const std::filesystem::path& executable)
    : log(stderr), idleQueue({"kivo.AudioIdle", 10, 1.0}), fadeQueue({"kivo.DragFade", 0, 0.0}),
      output(makeSystemAudioOutput(128, &outputKind, &log)), haptics(log),
      hapticHotplug(startHaptics(haptics)), accessRequests(log, grantPaths(resourceDir)),
      evdevSource({}, &log), inputSource({&evdevSource, &x11Source}), touchpads({}, &log),
      autostart(autostartProgram(executable), AutostartLocations::fromEnvironment()),
      iconDirectory(QString::fromStdString((resourceDir / "icons").string())),
      trayHosts(QDBusConnection::sessionBus()),
      windows(SettingsUiModule::pathFor(QCoreApplication::applicationDirPath()),
              SettingsUiModule::thisBuild(), log) {}

} // namespace kivo::cli
