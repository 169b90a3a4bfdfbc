// A settings-UI module as a stale install would leave it: a proper entry whose table reports
// another version. Built twice: with KIVO_FIXTURE_NO_ENTRY it exports nothing of the kind.
#include "app/windows/SettingsUiModuleApi.h"

#ifndef KIVO_FIXTURE_NO_ENTRY
namespace {

std::unique_ptr<kivo::AppWindow> noWindow(kivo::AppSettings&, const kivo::AppEnvironment&,
                                          kivo::OpenInputMonitoringSettings, kivo::LogSink&) {
    return nullptr;
}

constexpr kivo::SettingsUiModuleApi kStale{
    .abi = kivo::kSettingsUiModuleAbi,
    .version = "0.0.0+0",
    .makeSettingsWindow = &noWindow,
    .makeAboutWindow = &noWindow,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const kivo::SettingsUiModuleApi*
kivo_settings_ui_module() {
    return &kStale;
}
#else
extern "C" __attribute__((visibility("default"))) int kivo_fixture_unrelated() {
    return 0;
}
#endif
