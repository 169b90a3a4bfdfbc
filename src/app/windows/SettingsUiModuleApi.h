#pragma once

// What the settings-UI module (kivo-settings-ui.so) hands the tray application. The module
// holds the QML windows and everything of Qt Quick they need; the tray application loads it on
// the first opening of the settings or About window, so a process that only shows the tray
// never maps Qt Quick's libraries.
//
// Both sides are built from one tree by one compiler, so C++ types cross the boundary; the ABI
// number and the version refuse a module left over from another build.

#include "app/AppEnvironment.h"
#include "app/AppWindow.h"

#include <functional>
#include <memory>

namespace kivo {

class AppSettings;
class LogSink;

// Leads the user to the keyboard grant (typing sounds); may be empty.
using OpenInputMonitoringSettings = std::function<void()>;

// Raised whenever a type or function below changes shape.
inline constexpr int kSettingsUiModuleAbi = 3;

using MakeUiWindow = std::unique_ptr<AppWindow> (*)(AppSettings& settings,
                                                    const AppEnvironment& environment,
                                                    OpenInputMonitoringSettings openInputMonitoring,
                                                    LogSink& log);

struct SettingsUiModuleApi {
    int abi = 0;
    const char* version = ""; // the project's version and build number, "0.1.0+1"
    MakeUiWindow makeSettingsWindow = nullptr;
    MakeUiWindow makeAboutWindow = nullptr;
};

} // namespace kivo

// The module's one exported symbol: a function returning its table (never null).
#define KIVO_SETTINGS_UI_ENTRY "kivo_settings_ui_module"
extern "C" {
using KivoSettingsUiEntry = const kivo::SettingsUiModuleApi* (*)();
}
