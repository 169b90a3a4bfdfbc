#pragma once

// Launch at login over the login-item port: making the registration match a wish, and the
// first-run registration keyed by "didSetupLoginItem" in the settings file.
//
// Threads: main thread only.

#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"
#include "core/ports/LoginItemService.h"

namespace kivo {

// The settings-file key that records that the first-run registration was attempted.
inline constexpr const char* kDidSetupLoginItemKey = "didSetupLoginItem";

// Makes the registration match `enabled`. Registers only when enabling and the status is not
// enabled, unregisters only when disabling and the status is enabled. True when the
// registration now matches (or already did); false, with "Launch at Login toggle
// failed: <error>" logged, when the system refused. On success logs "Launch at Login
// enabled." or "... disabled.", also when no call was needed.
bool setLaunchAtLogin(LoginItemService& service, LogSink& log, bool enabled);

// On the first launch (the key absent or false) registers and then writes the key true, whether
// or not the registration succeeded; later launches do nothing.
void setUpLoginItemOnFirstRun(LoginItemService& service, KeyValueStore& settingsFile, LogSink& log);

} // namespace kivo
