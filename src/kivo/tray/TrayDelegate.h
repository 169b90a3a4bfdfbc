#pragma once

// The tray application's delegate over the real adapters: which adapter stands behind each
// port, and the factories for the status item, the windows and the updater. Main thread only.

#include "app/delegate/AppDelegate.h"
#include "kivo/tray/TrayAdapters.h"

#include <filesystem>

namespace kivo::cli {

// Everything the delegate is built from; the setup refers to `adapters` and `packs`, which must
// outlive the delegate. `resourceDir`: the resource directory in use (samples, icons, help
// pages).
AppDelegateSetup trayDelegateSetup(TrayAdapters& adapters, const std::filesystem::path& resourceDir,
                                   PackLibrary& packs);

} // namespace kivo::cli
