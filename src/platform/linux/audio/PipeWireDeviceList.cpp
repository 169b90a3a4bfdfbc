#include "platform/linux/audio/PipeWireDeviceList.h"

#include "platform/linux/audio/OutputForms.h"
#include "platform/linux/audio/PipeWireRoute.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

// PipeWire's and SPA's C macros (listeners, method calls) expand to C casts in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kivo {

namespace {

std::string text(const spa_dict* props, const char* key) {
    const char* value = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return value != nullptr ? value : "";
}

// A non-negative integer property; -1 when absent or not a number.
long long number(const spa_dict* props, const char* key) {
    const std::string value = text(props, key);
    if (value.empty()) {
        return -1;
    }
    char* end = nullptr;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && parsed >= 0 ? parsed : -1;
}

// PipeWire's own spelling first, then PulseAudio's (a sink made through pipewire-pulse, as
// `pactl load-module module-null-sink sink_properties=device.form_factor=...` does).
std::string formFactor(const spa_dict* props) {
    std::string value = text(props, PW_KEY_DEVICE_FORM_FACTOR);
    return value.empty() ? text(props, "device.form_factor") : value;
}

} // namespace

// One object of the registry: a bound proxy with its event hook, or (no proxy) a hook on the
// core or the registry. Freed only through end() or a global_remove, never inside its own
// callback.
struct PipeWireDeviceList::Bound {
    PipeWireDeviceList* list = nullptr;
    std::uint32_t id = 0;
    pw_proxy* proxy = nullptr;
    spa_hook hook{};
    bool hooked = false;

    Bound(PipeWireDeviceList* owner, std::uint32_t objectId) : list(owner), id(objectId) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    ~Bound() {
        if (hooked) {
            spa_hook_remove(&hook);
        }
        if (proxy != nullptr) {
            pw_proxy_destroy(proxy);
        }
    }
};

struct PipeWireDeviceList::Sink {
    Bound bound;
    std::string name;
    std::string description;
    std::string formFactor;
    std::string bus;
    std::string api;
    long long cardId = -1;     // device.id: the Audio/Device it belongs to
    long long cardDevice = -1; // card.profile.device: the route device it plays through
    Sink(PipeWireDeviceList* list, std::uint32_t id) : bound(list, id) {}
};

struct PipeWireDeviceList::Card {
    Bound bound;
    std::string formFactor;
    std::string bus;
    std::string api;
    std::vector<PipeWireRoute> routes; // the active ones
    int routeSeq = 0;                  // the enumeration whose answers are taken
    Card(PipeWireDeviceList* list, std::uint32_t id) : bound(list, id) {}
};

struct PipeWireDeviceList::Hooks {
    static void global(void* data, uint32_t id, uint32_t /*permissions*/, const char* type,
                       uint32_t /*version*/, const spa_dict* props) {
        static_cast<PipeWireDeviceList*>(data)->onGlobal(id, type, props);
    }
    static void globalRemove(void* data, uint32_t id) {
        static_cast<PipeWireDeviceList*>(data)->onGlobalRemove(id);
    }
    static void done(void* data, uint32_t id, int seq) {
        if (id == PW_ID_CORE) {
            static_cast<PipeWireDeviceList*>(data)->onDone(seq);
        }
    }
    static void nodeInfo(void* data, const pw_node_info* info) {
        auto* sink = static_cast<Sink*>(data);
        PipeWireDeviceList* list = sink->bound.list;
        if (list->stale_ || info == nullptr ||
            (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) == 0) {
            return;
        }
        const spa_dict* props = info->props;
        sink->name = text(props, PW_KEY_NODE_NAME);
        sink->description = text(props, PW_KEY_NODE_DESCRIPTION);
        if (sink->description.empty()) {
            sink->description = text(props, PW_KEY_NODE_NICK);
        }
        sink->formFactor = formFactor(props);
        sink->bus = text(props, PW_KEY_DEVICE_BUS);
        sink->api = text(props, PW_KEY_DEVICE_API);
        sink->cardId = number(props, PW_KEY_DEVICE_ID);
        sink->cardDevice = number(props, "card.profile.device");
        list->changed();
    }
    static void deviceInfo(void* data, const pw_device_info* info) {
        auto* card = static_cast<Card*>(data);
        PipeWireDeviceList* list = card->bound.list;
        if (list->stale_ || info == nullptr) {
            return;
        }
        if ((info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) != 0) {
            card->formFactor = formFactor(info->props);
            card->bus = text(info->props, PW_KEY_DEVICE_BUS);
            card->api = text(info->props, PW_KEY_DEVICE_API);
        }
        if ((info->change_mask & PW_DEVICE_CHANGE_MASK_PARAMS) != 0) {
            for (std::uint32_t i = 0; i < info->n_params; ++i) {
                if (info->params[i].id == SPA_PARAM_Route &&
                    (info->params[i].flags & SPA_PARAM_INFO_READ) != 0) {
                    // The answers replace the routes known: a route that ended is not in them.
                    // The server answers with the sequence number asked with.
                    card->routes.clear();
                    pw_device_enum_params(reinterpret_cast<pw_device*>(card->bound.proxy),
                                          ++card->routeSeq, SPA_PARAM_Route, 0, UINT32_MAX,
                                          nullptr);
                }
            }
        }
        list->changed();
    }
    static void deviceParam(void* data, int seq, uint32_t id, uint32_t /*index*/, uint32_t /*next*/,
                            const spa_pod* param) {
        auto* card = static_cast<Card*>(data);
        if (card->bound.list->stale_ || id != SPA_PARAM_Route || seq != card->routeSeq) {
            return;
        }
        if (std::optional<PipeWireRoute> route = parseRoute(param)) {
            card->routes.push_back(std::move(*route));
            card->bound.list->changed();
        }
    }
    static int metadataProperty(void* data, uint32_t subject, const char* key, const char* /*type*/,
                                const char* value) {
        auto* list = static_cast<PipeWireDeviceList*>(data);
        if (!list->stale_ && subject == PW_ID_CORE) {
            list->onDefault(key, value);
        }
        return 0;
    }

    static const pw_registry_events& registryEvents() {
        static const pw_registry_events events = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = &Hooks::global;
            e.global_remove = &Hooks::globalRemove;
            return e;
        }();
        return events;
    }
    static const pw_core_events& coreEvents() {
        static const pw_core_events events = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.done = &Hooks::done;
            return e;
        }();
        return events;
    }
    static const pw_node_events& nodeEvents() {
        static const pw_node_events events = [] {
            pw_node_events e{};
            e.version = PW_VERSION_NODE_EVENTS;
            e.info = &Hooks::nodeInfo;
            return e;
        }();
        return events;
    }
    static const pw_device_events& deviceEvents() {
        static const pw_device_events events = [] {
            pw_device_events e{};
            e.version = PW_VERSION_DEVICE_EVENTS;
            e.info = &Hooks::deviceInfo;
            e.param = &Hooks::deviceParam;
            return e;
        }();
        return events;
    }
    static const pw_metadata_events& metadataEvents() {
        static const pw_metadata_events events = [] {
            pw_metadata_events e{};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = &Hooks::metadataProperty;
            return e;
        }();
        return events;
    }
};

PipeWireDeviceList::PipeWireDeviceList() = default;

PipeWireDeviceList::~PipeWireDeviceList() {
    end();
}

void PipeWireDeviceList::begin(pw_core* core) {
    end();
    core_ = core;
    coreHook_ = std::make_unique<Bound>(this, PW_ID_CORE);
    pw_core_add_listener(core_, &coreHook_->hook, &Hooks::coreEvents(), this);
    coreHook_->hooked = true;
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry_ == nullptr) {
        return;
    }
    registryHook_ = std::make_unique<Bound>(this, 0);
    pw_registry_add_listener(registry_, &registryHook_->hook, &Hooks::registryEvents(), this);
    registryHook_->hooked = true;
    sync();
}

void PipeWireDeviceList::end() {
    // Proxies first (each removes its hook, then destroys its proxy), the registry last.
    sinks_.clear();
    cards_.clear();
    metadata_.reset();
    registryHook_.reset();
    if (registry_ != nullptr) {
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        registry_ = nullptr;
    }
    coreHook_.reset();
    core_ = nullptr;
    links_.clear();
    sinkOrder_.clear();
    defaultName_.clear();
    syncSeq_ = -1;
    known_ = false;
    stale_ = false;
}

void PipeWireDeviceList::forget() {
    known_ = false;
    stale_ = true;
}

std::vector<OutputDevice> PipeWireDeviceList::devices() const {
    std::vector<OutputDevice> list;
    if (!known_) {
        return list;
    }
    for (const std::uint32_t id : sinkOrder_) {
        const auto found = sinks_.find(id);
        if (found != sinks_.end() && !found->second->name.empty()) {
            list.push_back(describe(*found->second));
        }
    }
    return list;
}

std::string PipeWireDeviceList::linkedSink(std::uint32_t nodeId) const {
    for (const auto& [id, link] : links_) {
        if (link.output != nodeId) {
            continue;
        }
        const auto sink = sinks_.find(link.input);
        if (sink != sinks_.end()) {
            return sink->second->name;
        }
    }
    return {};
}

OutputDevice PipeWireDeviceList::describe(const Sink& sink) const {
    const Card* card = nullptr;
    if (sink.cardId >= 0) {
        const auto found = cards_.find(static_cast<std::uint32_t>(sink.cardId));
        card = found != cards_.end() ? found->second.get() : nullptr;
    }
    std::string portType;
    if (card != nullptr && sink.cardDevice >= 0) {
        for (const PipeWireRoute& route : card->routes) {
            if (route.output && route.device == static_cast<std::uint32_t>(sink.cardDevice)) {
                portType = route.portType;
            }
        }
    }
    auto either = [](const std::string& own, const std::string* cards) {
        return !own.empty() || cards == nullptr ? own : *cards;
    };
    OutputDevice device;
    device.name = sink.name;
    device.description = sink.description.empty() ? sink.name : sink.description;
    device.form =
        outputFormOf(portType, either(sink.formFactor, card ? &card->formFactor : nullptr));
    device.bluetooth = isBluetoothDevice(either(sink.bus, card ? &card->bus : nullptr),
                                         either(sink.api, card ? &card->api : nullptr));
    return device;
}

void PipeWireDeviceList::onGlobal(std::uint32_t id, const char* type, const spa_dict* props) {
    if (stale_ || type == nullptr) {
        return;
    }
    const std::string mediaClass = text(props, PW_KEY_MEDIA_CLASS);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0 && mediaClass == "Audio/Sink") {
        auto sink = std::make_unique<Sink>(this, id);
        sink->bound.proxy = static_cast<pw_proxy*>(
            pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        if (sink->bound.proxy == nullptr) {
            return;
        }
        pw_node_add_listener(reinterpret_cast<pw_node*>(sink->bound.proxy), &sink->bound.hook,
                             &Hooks::nodeEvents(), sink.get());
        sink->bound.hooked = true;
        sinks_[id] = std::move(sink);
        sinkOrder_.push_back(id);
        sync(); // known only once its properties have come
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0 && mediaClass == "Audio/Device") {
        auto card = std::make_unique<Card>(this, id);
        card->bound.proxy = static_cast<pw_proxy*>(
            pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Device, PW_VERSION_DEVICE, 0));
        if (card->bound.proxy == nullptr) {
            return;
        }
        pw_device_add_listener(reinterpret_cast<pw_device*>(card->bound.proxy), &card->bound.hook,
                               &Hooks::deviceEvents(), card.get());
        card->bound.hooked = true;
        cards_[id] = std::move(card);
        sync();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && metadata_ == nullptr &&
               text(props, PW_KEY_METADATA_NAME) == "default") {
        metadata_ = std::make_unique<Bound>(this, id);
        metadata_->proxy = static_cast<pw_proxy*>(
            pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (metadata_->proxy == nullptr) {
            metadata_.reset();
            return;
        }
        pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(metadata_->proxy), &metadata_->hook,
                                 &Hooks::metadataEvents(), this);
        metadata_->hooked = true;
        sync();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        const long long output = number(props, PW_KEY_LINK_OUTPUT_NODE);
        const long long input = number(props, PW_KEY_LINK_INPUT_NODE);
        if (output >= 0 && input >= 0) {
            links_[id] =
                Link{static_cast<std::uint32_t>(output), static_cast<std::uint32_t>(input)};
            changed();
        }
    }
}

void PipeWireDeviceList::onGlobalRemove(std::uint32_t id) {
    if (stale_) {
        return;
    }
    // Outside the removed proxy's own callbacks: the registry tells.
    const bool wasSink = sinks_.erase(id) > 0;
    if (wasSink) {
        std::erase(sinkOrder_, id);
    }
    const bool wasCard = cards_.erase(id) > 0;
    const bool wasLink = links_.erase(id) > 0;
    bool wasMetadata = false;
    if (metadata_ != nullptr && metadata_->id == id) {
        metadata_.reset();
        defaultName_.clear();
        wasMetadata = true;
    }
    if (wasSink || wasCard || wasLink || wasMetadata) {
        changed();
    }
}

void PipeWireDeviceList::onDone(int seq) {
    if (!stale_ && !known_ && seq == syncSeq_) {
        known_ = true;
        changed();
    }
}

void PipeWireDeviceList::onDefault(const char* key, const char* value) {
    // A null key clears every property of the subject.
    if (key == nullptr || std::strcmp(key, "default.audio.sink") == 0) {
        defaultName_ = value != nullptr && key != nullptr ? defaultSinkName(value) : "";
        changed();
    }
}

void PipeWireDeviceList::sync() {
    if (core_ != nullptr) {
        syncSeq_ = pw_core_sync(core_, PW_ID_CORE, syncSeq_);
    }
}

void PipeWireDeviceList::changed() {
    if (known_ && !stale_ && changed_) {
        changed_();
    }
}

} // namespace kivo
