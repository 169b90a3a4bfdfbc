#include "app/windows/SettingsUiModule.h"

#include "core/ports/LogSink.h"
#include "core/util/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace kivo {

SettingsUiModule::SettingsUiModule(QString path, std::string version, LogSink& log)
    : path_(std::move(path)), library_(path_), version_(std::move(version)), log_(log) {
    assertMainThread();
    // Once loaded it stays: its windows, QML types and resources live until the process ends.
    // Every symbol is bound at loading: the module leaves the core's and the application's to
    // this executable, and one it does not find then fails the load (one line, no windows)
    // instead of ending the process at the first call that needs it.
    library_.setLoadHints(QLibrary::PreventUnloadHint | QLibrary::ResolveAllSymbolsHint);
}

QString SettingsUiModule::pathFor(const QString& executableDir) {
    assertMainThread();
    return QDir::cleanPath(executableDir + QLatin1Char('/') +
                           QStringLiteral(KIVO_SETTINGS_UI_MODULE_FROM_BINDIR));
}

std::string SettingsUiModule::thisBuild() {
    assertMainThread();
    return KIVO_SETTINGS_UI_MODULE_VERSION;
}

const SettingsUiModuleApi* SettingsUiModule::api() {
    if (state_ != State::notLoaded) {
        return api_;
    }
    if (!QFileInfo::exists(path_)) {
        fail("it is not installed");
        return nullptr;
    }
    if (!library_.load()) {
        fail(library_.errorString().toStdString());
        return nullptr;
    }
    const auto entry =
        reinterpret_cast<KivoSettingsUiEntry>(library_.resolve(KIVO_SETTINGS_UI_ENTRY));
    if (entry == nullptr) {
        fail("it has no entry " KIVO_SETTINGS_UI_ENTRY);
        return nullptr;
    }
    const SettingsUiModuleApi* table = entry();
    if (table == nullptr || table->abi != kSettingsUiModuleAbi || table->version == nullptr ||
        table->version != version_ || table->makeSettingsWindow == nullptr ||
        table->makeAboutWindow == nullptr) {
        fail("it comes from another build (version " +
             std::string(table != nullptr && table->version != nullptr ? table->version : "?") +
             ", interface " + std::to_string(table != nullptr ? table->abi : 0) + "; this is " +
             version_ + ", interface " + std::to_string(kSettingsUiModuleAbi) + ")");
        return nullptr;
    }
    api_ = table;
    state_ = State::loaded;
    return api_;
}

void SettingsUiModule::fail(std::string_view reason) {
    state_ = State::failed;
    log_.write("Settings and About windows unavailable: cannot load " + path_.toStdString() + ": " +
               std::string(reason));
}

std::unique_ptr<AppWindow>
SettingsUiModule::makeSettingsWindow(AppSettings& settings, const AppEnvironment& environment,
                                     OpenInputMonitoringSettings openInputMonitoring) {
    assertMainThread();
    const SettingsUiModuleApi* table = api();
    return table != nullptr ? table->makeSettingsWindow(settings, environment,
                                                        std::move(openInputMonitoring), log_)
                            : nullptr;
}

std::unique_ptr<AppWindow>
SettingsUiModule::makeAboutWindow(AppSettings& settings, const AppEnvironment& environment,
                                  OpenInputMonitoringSettings openInputMonitoring) {
    assertMainThread();
    const SettingsUiModuleApi* table = api();
    return table != nullptr
               ? table->makeAboutWindow(settings, environment, std::move(openInputMonitoring), log_)
               : nullptr;
}

const char* toString(SettingsUiModule::State state) {
    switch (state) {
    case SettingsUiModule::State::notLoaded:
        return "notLoaded";
    case SettingsUiModule::State::loaded:
        return "loaded";
    case SettingsUiModule::State::failed:
        return "failed";
    }
    return "?";
}

} // namespace kivo
