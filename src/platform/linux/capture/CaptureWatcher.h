#pragma once

// Whether an application is recording from a real input device now: a capture stream on a
// source that is not a monitor of a sink (a microphone, a headset, a line in, a virtual source)
// — what a call or a voice chat does. Recordings of a sink's monitor (what the computer plays,
// the way tests and screen recorders hear it) do not count, nor, on a pulse server, streams of
// this process (PipeWire's registry does not say whose a stream is; Kivo makes none).
//
// Followed from the sound server's own announcements (libpulse's subscription, PipeWire's
// registry), on the main thread's GLib main context, which Qt's event loop runs on Linux: no
// thread, no timer while the server runs. A server that goes away counts as nobody recording;
// the watcher connects again every 2 s until it is back.
//
// Threads: main thread only (start, the callback, destruction), and the main thread must run
// GLib's default main context: the caller checks that (Qt's event dispatcher is GLib's unless
// QT_NO_GLIB is set).

#include "core/ports/LogSink.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kivo {

class CaptureWatcher {
public:
    virtual ~CaptureWatcher() = default;
    // True while at least one counted capture stream exists.
    virtual bool recording() const = 0;
    // The server followed: "PulseAudio" (also PipeWire's pulse server) or "PipeWire".
    virtual const char* server() const = 0;
};

// Called with the new answer whenever it changes (on the main thread).
using CaptureChange = std::function<void(bool recording)>;

enum class CaptureServer : std::uint8_t { pulse, pipewire };

// Starts following `server` (the one the sound output uses). Null, after one log line saying
// why, when it cannot be followed at all (the library cannot make a context). A server that
// does not answer yet is no refusal: one log line, and it is followed once it does.
std::unique_ptr<CaptureWatcher> startCaptureWatcher(CaptureServer server, CaptureChange onChange,
                                                    LogSink& log);

} // namespace kivo
