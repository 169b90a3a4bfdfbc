#include "app/login/LaunchAtLogin.h"

#include "core/util/MainThread.h"

#include <string>

namespace kivo {

bool setLaunchAtLogin(LoginItemService& service, LogSink& log, bool enabled) {
    assertMainThread();
    const bool isEnabled = service.status() == LoginItemService::Status::enabled;
    Result<void> changed; // nothing to change is a success
    if (enabled && !isEnabled) {
        changed = service.registerItem();
    } else if (!enabled && isEnabled) {
        changed = service.unregisterItem();
    }
    if (!changed) {
        log.write("Launch at Login toggle failed: " + changed.error());
        return false;
    }
    log.write(enabled ? "Launch at Login enabled." : "Launch at Login disabled.");
    return true;
}

void setUpLoginItemOnFirstRun(LoginItemService& service, KeyValueStore& settingsFile,
                              LogSink& log) {
    assertMainThread();
    const auto done = settingsFile.readBool(kDidSetupLoginItemKey);
    if (done.lookup == KeyValueStore::Lookup::found && done.value) {
        return;
    }
    setLaunchAtLogin(service, log, true);
    const auto written = settingsFile.set(kDidSetupLoginItemKey, true);
    if (!written) {
        log.write("Could not record the first-run login item set-up: " + written.error());
    }
}

} // namespace kivo
