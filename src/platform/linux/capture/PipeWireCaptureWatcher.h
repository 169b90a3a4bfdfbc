#pragma once

// The capture watcher on a native PipeWire daemon: the registry's nodes and links. A capture
// stream (a node of media.class Stream/Input/Audio) counts while a link feeds it from an input
// device's node (media.class Audio/Source…, or Audio/Duplex); one fed from a sink (its monitor
// ports) or from another application's stream does not. Kivo itself makes no capture stream.
// PipeWire's loop runs on the main thread: its file descriptor is watched on the GLib default
// context and the loop is iterated, without blocking, when it is readable. The context's data
// thread, which PipeWire starts with it, is named `kivo-calls` and runs nothing of ours.
//
// States (`State`):
//   connected -> following  the registry's globals arrive (each one recounts)
//   any       -> waiting    no daemon answers, or the connection broke (nobody records;
//                           one log line per outage)
//   waiting   -> connected  2 s later, when the daemon answers again
//
// Threads: main thread only.

#include "CaptureWatcher.h"

#include <spa/utils/hook.h>

#include <cstdint>
#include <map>
#include <string>

struct pw_context;
struct pw_core;
struct pw_loop;
struct pw_registry;
struct spa_dict;

namespace kivo {

class PipeWireCaptureWatcher final : public CaptureWatcher {
public:
    enum class State : std::uint8_t { connected, waiting };

    PipeWireCaptureWatcher(CaptureChange onChange, LogSink& log);
    ~PipeWireCaptureWatcher() override;
    PipeWireCaptureWatcher(const PipeWireCaptureWatcher&) = delete;
    PipeWireCaptureWatcher& operator=(const PipeWireCaptureWatcher&) = delete;

    bool recording() const override { return recording_; }
    const char* server() const override { return "PipeWire"; }
    bool valid() const { return loop_ != nullptr; }

    // For PipeWire's and GLib's callbacks only.
    void global(std::uint32_t id, const char* type, const spa_dict* props);
    void globalRemoved(std::uint32_t id);
    void coreError(std::uint32_t id, int res, const char* message);
    void loopReadable();
    void retryDue();

private:
    void connect();
    void disconnect();
    void waitAndRetry(const std::string& why);
    void recount();

    struct Link {
        std::uint32_t output;
        std::uint32_t input;
    };

    CaptureChange onChange_;
    LogSink& log_;
    pw_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    spa_hook coreListener_{};
    spa_hook registryListener_{};
    unsigned loopWatch_ = 0; // the GLib source watching the loop's descriptor
    unsigned retry_ = 0;     // the GLib timeout of the next connection attempt
    State state_ = State::waiting;
    bool loggedOutage_ = false;
    bool recording_ = false;
    std::map<std::uint32_t, std::string> nodes_; // id -> media.class
    std::map<std::uint32_t, Link> links_;        // id -> the nodes it joins
};

} // namespace kivo
