#pragma once

#include "core/model/InteractionEvent.h"
#include "core/model/ScrollEvent.h"

#include <functional>

namespace kivo {

using ScrollCallback = std::function<void(const ScrollEvent&)>;
using InteractionCallback = std::function<void(const InteractionEvent&)>;

// The one source of scroll, key and mouse events the feedback pipeline listens to: the global
// input detector in the application and `kivo record`, a trace's stand-in in `kivo replay`.
// The pipeline installs both handlers in one place (FeedbackPipeline::wireControllers), so a
// live run and a replay reach the controllers the same way.
//
// Threads: setHandlers on the main thread while the detector is stopped (before the first
// start, or after a stop); the detector then calls the handlers synchronously on its input
// thread, one event at a time, in the order the devices produced them. start, stop and
// isRunning belong to the main thread.
class InputDetector {
public:
    virtual ~InputDetector() = default;

    // Where scroll events and key / mouse events go; an empty handler drops its events.
    // Replaces the handlers installed before.
    virtual void setHandlers(ScrollCallback scroll, InteractionCallback interaction) = 0;

    virtual bool isRunning() const = 0;
    // Begins event delivery; true when running afterwards.
    virtual bool start() = 0;
    // Ends event delivery; returns once no more handler calls will be made.
    virtual void stop() = 0;
};

} // namespace kivo
