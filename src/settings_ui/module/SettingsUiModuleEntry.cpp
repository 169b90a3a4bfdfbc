// The entry of kivo-settings-ui.so: the table of window factories the tray application loads
// on the first opening of a settings or About window (app/windows/SettingsUiModule).
#include "app/windows/SettingsUiModuleApi.h"
#include "settings_ui/SettingsUiWindows.h"

namespace {

constexpr kivo::SettingsUiModuleApi kTable{
    .abi = kivo::kSettingsUiModuleAbi,
    .version = KIVO_SETTINGS_UI_MODULE_VERSION,
    .makeSettingsWindow = &kivo::makeSettingsWindow,
    .makeAboutWindow = &kivo::makeAboutWindow,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const kivo::SettingsUiModuleApi*
kivo_settings_ui_module() {
    return &kTable;
}
