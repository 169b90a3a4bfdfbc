#pragma once

// The update wrapper as the tray application uses it: the build's feed entries, our feed
// updater over QtNetwork (the update-fetch module, loaded on the first fetch) and the Qt
// Widgets dialogs. Started at once when the build carries a real feed and key; otherwise it
// never fetches anything.
//
// Threads: main thread only, after the QApplication exists.

#include "app/updates/UpdaterController.h"
#include "core/ports/LogSink.h"

#include <memory>

namespace kivo {

// `log` must outlive the controller.
std::unique_ptr<UpdaterController> createBuiltInUpdaterController(LogSink& log);

} // namespace kivo
