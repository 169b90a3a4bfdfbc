#pragma once

// The sinks and the default sink of one libpulse context, kept current from the server's own
// events: one subscription to sink and server changes, answered by asking for the one sink or
// the server info that changed (no polling; nothing happens while nothing changes).
//
// States: idle --begin--> asking (the first sink list and server info are on their way)
//         asking --both answered--> known; known --a change--> known (changed() after it)
//         any --end--> idle
//
// Threads: the libpulse mainloop's, with its lock held, for every call in and out (the
// PulseAudioOutput that owns it calls begin/end from its context callbacks, and setChanged
// from any thread holding the lock).

#include "core/model/OutputDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct pa_context;
struct pa_sink_info;
struct pa_server_info;
struct pa_operation;

namespace kivo {

class PulseDeviceList {
public:
    PulseDeviceList() = default;
    ~PulseDeviceList() { end(); }
    PulseDeviceList(const PulseDeviceList&) = delete;
    PulseDeviceList& operator=(const PulseDeviceList&) = delete;

    // `changed` runs (lock held) each time the list or the default changed, the first time
    // once both are known.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // The context is ready: subscribes to its sink and server events and asks for both.
    void begin(pa_context* context);
    // The context is going: drops its operations and everything known.
    void end();

    bool known() const { return sinksKnown_ && serverKnown_; }
    // The sinks in the server's order (by index) and the default's name; empty while unknown.
    std::vector<OutputDevice> devices() const;
    const std::string& defaultName() const { return defaultName_; }
    // The stable name of the sink with this index; "" when there is none.
    std::string nameOf(std::uint32_t index) const;

private:
    struct Sink {
        std::uint32_t index;
        OutputDevice device;
    };

    void askServer();
    void askSink(std::uint32_t index);
    void take(const pa_sink_info& info);
    void drop(std::uint32_t index);
    void notify();

    static void subscribeThunk(pa_context* c, int event, std::uint32_t index, void* self);
    static void sinkListThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void sinkThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void serverThunk(pa_context* c, const pa_server_info* info, void* self);

    pa_context* context_ = nullptr;
    std::function<void()> changed_;
    std::vector<Sink> sinks_; // by index
    std::string defaultName_;
    bool sinksKnown_ = false;
    bool serverKnown_ = false;
    // Operations under way, cancelled by end() so that no answer reaches a dropped context.
    std::vector<pa_operation*> pending_;
};

} // namespace kivo
