#pragma once

// Loads the settings-UI module (see SettingsUiModuleApi.h) the first time a window is asked
// for. A module that is missing, cannot be loaded, lacks its entry or comes from another build
// is logged once, in one line, and every later request returns no window: the tray keeps
// working without the windows.
//
// Threads: main thread only.

#include "app/windows/SettingsUiModuleApi.h"

#include <QLibrary>
#include <QString>
#include <string>
#include <string_view>

namespace kivo {

class SettingsUiModule {
public:
    enum class State { notLoaded, loaded, failed };

    // `path`: the module's file; `version`: what the module must report (this build's).
    SettingsUiModule(QString path, std::string version, LogSink& log);

    // The installed module for an executable in `executableDir`: <libdir>/kivo beside <bindir>
    // (the build tree mirrors that layout).
    static QString pathFor(const QString& executableDir);
    // This build's version and build number, as the module built with it reports them.
    static std::string thisBuild();

    std::unique_ptr<AppWindow> makeSettingsWindow(AppSettings& settings,
                                                  const AppEnvironment& environment,
                                                  OpenInputMonitoringSettings openInputMonitoring);
    std::unique_ptr<AppWindow> makeAboutWindow(AppSettings& settings,
                                               const AppEnvironment& environment,
                                               OpenInputMonitoringSettings openInputMonitoring);

    State state() const { return state_; }
    const QString& path() const { return path_; }

private:
    // The module's table, loading it on the first call; null once loading failed.
    const SettingsUiModuleApi* api();
    void fail(std::string_view reason);

    QString path_;
    QLibrary library_;
    std::string version_;
    LogSink& log_;
    State state_ = State::notLoaded;
    const SettingsUiModuleApi* api_ = nullptr;
};

const char* toString(SettingsUiModule::State state);

} // namespace kivo
