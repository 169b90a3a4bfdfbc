#pragma once

// The real adapters behind every port the tray application's delegate is handed: the sound
// device, the settings file, the input and touchpad sources, haptics, the access check and its
// grants, autostart, the clock, the log and the queues. Built in the order they depend on each
// other and torn down in reverse. Main thread only; lives for the whole run.

#include "app/menu/TrayHostWatcher.h"
#include "app/permission/PolkitAccessRequests.h"
#include "app/windows/SettingsUiModule.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/input/FirstAvailableInputSource.h"
#include "core/ports/AudioOutput.h"
#include "platform/linux/audio/SystemAudioOutput.h"
#include "platform/linux/autostart/XdgAutostartService.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "platform/linux/haptics/EvdevHapticPerformer.h"
#include "platform/linux/permission/DeviceAccessGate.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "platform/linux/system/MonotonicClock.h"
#include "platform/linux/system/SyslogLogSink.h"
#include "platform/linux/x11/XInput2Source.h"

#include <QSocketNotifier>
#include <QString>
#include <filesystem>
#include <memory>

namespace kivo::cli {

// Needs the QApplication to exist (the main queue, the haptics' hot-plug notifier and the
// paths next to the executable use it). `resourceDir`: the resource directory in use;
// `executable`: this process's binary, what the autostart entry runs when the file on disk
// cannot be found.
struct TrayAdapters {
    TrayAdapters(const std::filesystem::path& resourceDir, const std::filesystem::path& executable);
    TrayAdapters(const TrayAdapters&) = delete;
    TrayAdapters& operator=(const TrayAdapters&) = delete;

    SyslogLogSink log;
    MonotonicClock clock;
    QtMainQueue mainQueue;
    BackgroundTimerQueue idleQueue;
    BackgroundTimerQueue fadeQueue;
    QSettingsKeyValueStore settingsFile;
    SystemOutputKind outputKind = SystemOutputKind::pulse; // which server `output` plays on
    std::unique_ptr<AudioOutput> output;
    // Haptic touchpads found now and plugged in later (udev's monitor, on the main loop).
    haptics::EvdevHapticPerformer haptics;
    std::unique_ptr<QSocketNotifier> hapticHotplug;
    DeviceAccessGate permissions;
    PolkitAccessRequests accessRequests;
    evdev::EvdevInputSource evdevSource;
    XInput2Source x11Source;
    FirstAvailableInputSource inputSource;
    evdev::EvdevContactFrameSource touchpads;
    XdgAutostartService autostart;
    QString iconDirectory;
    // Whether and when the panel's StatusNotifierItem host is up, for the status item.
    TrayHostWatcher trayHosts;
    // The settings and About windows come from their module, loaded on the first opening.
    SettingsUiModule windows;
};

} // namespace kivo::cli
