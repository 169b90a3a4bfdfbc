#include "CaptureWatcher.h"

#include "PipeWireCaptureWatcher.h"
#include "PulseCaptureWatcher.h"

namespace kivo {

std::unique_ptr<CaptureWatcher> startCaptureWatcher(CaptureServer server, CaptureChange onChange,
                                                    LogSink& log) {
    if (server == CaptureServer::pipewire) {
        auto watcher = std::make_unique<PipeWireCaptureWatcher>(std::move(onChange), log);
        if (watcher->valid()) {
            return watcher;
        }
        log.write("Quiet during calls: PipeWire's loop cannot be made; calls are not followed.");
        return nullptr;
    }
    auto watcher = std::make_unique<PulseCaptureWatcher>(std::move(onChange), log);
    if (watcher->valid()) {
        return watcher;
    }
    log.write("Quiet during calls: libpulse's main loop cannot be made; calls are not followed.");
    return nullptr;
}

} // namespace kivo
