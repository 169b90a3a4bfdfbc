#pragma once

// The settings window and the About window, for the application delegate. Each factory returns
// a window that is created (QML loaded) on its first show() and then kept: later show() calls
// bring back the same window where it was left, close() only hides it.
//
// Both windows of one application share one QML engine and one SettingsBinding (created with
// the first of them), so the second window costs little memory. The collaborators must outlive
// every window made from them. Creating the first window also installs the translation for the
// user's locale when the application has none installed yet, and picks Qt Quick's software
// renderer for the process unless QT_QUICK_BACKEND says otherwise or a Quick window exists.
//
// Threads: main thread only, with a QGuiApplication (or QApplication) running.

#include "app/AppEnvironment.h"
#include "app/AppWindow.h"

#include <functional>
#include <memory>

namespace kivo {

class AppSettings;
class LogSink;

// Leads the user to the keyboard grant (typing sounds); may be empty.
using OpenInputMonitoringSettings = std::function<void()>;

std::unique_ptr<AppWindow> makeSettingsWindow(AppSettings& settings,
                                              const AppEnvironment& environment,
                                              OpenInputMonitoringSettings openInputMonitoring,
                                              LogSink& log);

std::unique_ptr<AppWindow> makeAboutWindow(AppSettings& settings, const AppEnvironment& environment,
                                           OpenInputMonitoringSettings openInputMonitoring,
                                           LogSink& log);

} // namespace kivo
