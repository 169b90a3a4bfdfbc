#pragma once

// The sinks, the default sink and the links of one PipeWire connection, kept current from its
// registry's events (no polling; nothing happens while nothing changes):
//   - every Audio/Sink node, bound for its full properties (node.name, its description, form
//     factor, bus, API, and the card device it plays through);
//   - every Audio/Device, bound for its properties and its active routes (Route params, read
//     again whenever the device says they changed): a route's "port.type" tells headphones from
//     speakers on a card whose node says nothing itself;
//   - the "default" metadata's default.audio.sink;
//   - the links, to tell which sink a given stream node plays on.
// The list counts as known once the server has answered everything asked at the start (a core
// sync after the binds).
//
// States: idle --begin--> syncing --the sync answered--> known; known --an event--> known
// (changed() after it); any --end--> idle.
//
// Threads: the PipeWire thread loop's, with its lock held, for every call in and out.

#include "core/model/OutputDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct pw_core;
struct pw_registry;
struct spa_dict;
struct spa_pod;

namespace kivo {

class PipeWireDeviceList {
public:
    PipeWireDeviceList();
    ~PipeWireDeviceList();
    PipeWireDeviceList(const PipeWireDeviceList&) = delete;
    PipeWireDeviceList& operator=(const PipeWireDeviceList&) = delete;

    // `changed` runs (lock held) after each change once the list is known, and once when it
    // becomes known.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Listens to `core`'s registry. The core must outlive the next end().
    void begin(pw_core* core);
    // Frees every proxy and forgets everything. Not from inside one of the core's callbacks
    // that the freeing could reach (the output calls it from its dispose).
    void end();
    // The connection failed: everything counts as unknown at once; the proxies are freed by
    // the next end().
    void forget();

    bool known() const { return known_; }
    // The sinks in the order their nodes appeared, and the default's name; empty while unknown.
    std::vector<OutputDevice> devices() const;
    const std::string& defaultName() const { return defaultName_; }
    // The stable name of the sink that node `nodeId` is linked to; "" when none.
    std::string linkedSink(std::uint32_t nodeId) const;

    struct Hooks; // the C callbacks, defined with the implementation

private:
    friend struct Hooks;
    struct Bound;
    struct Sink;
    struct Card;
    struct Link {
        std::uint32_t output = 0;
        std::uint32_t input = 0;
    };

    void onGlobal(std::uint32_t id, const char* type, const spa_dict* props);
    void onGlobalRemove(std::uint32_t id);
    void onDone(int seq);
    void onDefault(const char* key, const char* value);
    void sync();
    void changed();
    OutputDevice describe(const Sink& sink) const;

    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    std::unique_ptr<Bound> coreHook_;     // the core's done events
    std::unique_ptr<Bound> registryHook_; // the registry's globals
    std::map<std::uint32_t, std::unique_ptr<Sink>> sinks_;
    std::map<std::uint32_t, std::unique_ptr<Card>> cards_;
    std::unique_ptr<Bound> metadata_; // the "default" metadata, once found
    std::map<std::uint32_t, Link> links_;
    std::vector<std::uint32_t> sinkOrder_; // node ids in the order they appeared
    std::string defaultName_;
    int syncSeq_ = -1; // the sync that known_ waits for
    bool known_ = false;
    bool stale_ = false; // forget() was called: events from the dead connection are ignored
    std::function<void()> changed_;
};

} // namespace kivo
