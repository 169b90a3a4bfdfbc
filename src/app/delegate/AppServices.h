#pragma once

// What the delegate hands to the windows and the status item it creates: the one settings
// store, the bridge, the updater and the platform services behind their ports. Every reference
// outlives the windows and the item (the delegate owns or borrows them for its lifetime).
//
// Threads: main thread only.

#include "app/AppEnvironment.h"
#include "app/permission/AccessRequests.h"
#include "app/updates/UpdateChecker.h"
#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"
#include "core/ports/LoginItemService.h"
#include "core/ports/PermissionGate.h"
#include "core/settings/AppSettings.h"

namespace kivo {

struct AppServices {
    AppSettings& settings;
    AppEnvironment& environment;
    UpdateChecker& updater;
    AccessRequests& accessRequests;
    PermissionGate& permissions;
    // Absent until the desktop's login-item adapter is wired; "Launch at Login" is then hidden.
    LoginItemService* loginItems;
    KeyValueStore& settingsFile;
    LogSink& log;
};

} // namespace kivo
