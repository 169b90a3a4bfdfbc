#pragma once

// The capture watcher on a pulse server (PulseAudio, or PipeWire's pulse server): libpulse's
// introspection of the sources and source outputs, recounted at each SOURCE / SOURCE_OUTPUT
// subscription event, on the GLib main loop adapter. A source output counts when it is not
// corked, its source is not a sink's monitor and it is not this process's.
//
// States (`State`):
//   connecting -> following   the context became ready (subscribed, first count asked)
//   connecting -> waiting     the server did not answer (one log line per outage)
//   following  -> waiting     the server went away (nobody records any more)
//   waiting    -> connecting  2 s later
//
// Threads: main thread only.

#include "CaptureWatcher.h"

#include <cstdint>
#include <vector>

struct pa_context;
struct pa_glib_mainloop;
struct pa_time_event;

namespace kivo {

class PulseCaptureWatcher final : public CaptureWatcher {
public:
    enum class State : std::uint8_t { connecting, following, waiting };

    PulseCaptureWatcher(CaptureChange onChange, LogSink& log);
    ~PulseCaptureWatcher() override;
    PulseCaptureWatcher(const PulseCaptureWatcher&) = delete;
    PulseCaptureWatcher& operator=(const PulseCaptureWatcher&) = delete;

    bool recording() const override { return recording_; }
    const char* server() const override { return "PulseAudio"; }
    bool valid() const { return loop_ != nullptr; }

    // For libpulse's callbacks only.
    void contextChanged();
    void subscriptionEvent();
    void sourceListed(std::uint32_t index, bool monitor);
    void sourcesDone();
    void outputListed(std::uint32_t source, bool corked, bool ours);
    void outputsDone();
    void retryDue();

private:
    void connect();
    void recount();
    void finishCount();
    void settle(bool recording);
    void dropContext();

    CaptureChange onChange_;
    LogSink& log_;
    pa_glib_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    State state_ = State::connecting;
    bool loggedOutage_ = false;
    bool recording_ = false;
    // The count in progress: the sources first (which of them are monitors), then the source
    // outputs on the others. An event during a count asks for one more when it ends.
    bool counting_ = false;
    bool recountAgain_ = false;
    std::vector<std::uint32_t> monitors_;
    int counted_ = 0;
};

} // namespace kivo
