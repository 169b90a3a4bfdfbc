#include "PipeWireCaptureWatcher.h"

#include <glib-unix.h>
#include <glib.h>
#include <pipewire/pipewire.h>
#include <pthread.h>

// PipeWire's C macros (the listeners) expand to C casts in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace kivo {

namespace {

constexpr unsigned kRetryMilliseconds = 2000;

PipeWireCaptureWatcher& self(void* data) {
    return *static_cast<PipeWireCaptureWatcher*>(data);
}

void onGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
              const spa_dict* props) {
    self(data).global(id, type, props);
}

void onGlobalRemove(void* data, std::uint32_t id) {
    self(data).globalRemoved(id);
}

void onCoreError(void* data, std::uint32_t id, int, int res, const char* message) {
    self(data).coreError(id, res, message);
}

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = onGlobal;
    events.global_remove = onGlobalRemove;
    return events;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = onCoreError;
    return events;
}();

gboolean onLoopReadable(gint, GIOCondition, gpointer data) {
    self(data).loopReadable();
    return G_SOURCE_CONTINUE;
}

gboolean onRetry(gpointer data) {
    self(data).retryDue();
    return G_SOURCE_REMOVE;
}

std::uint32_t idProperty(const spa_dict* props, const char* key) {
    const char* value = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return value != nullptr ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10))
                            : SPA_ID_INVALID;
}

// The context's data thread, which PipeWire starts with the context and leaves with the
// process's name (this watcher makes no node: nothing runs there), gets a name of ours.
// PipeWire's thread utilities hand out the thread as its pthread_t.
void nameDataThread(pw_context* context) {
    pw_data_loop* loop = pw_context_get_data_loop(context);
    spa_thread* thread = loop != nullptr ? pw_data_loop_get_thread(loop) : nullptr;
    if (thread != nullptr) {
        pthread_setname_np(reinterpret_cast<pthread_t>(thread), "kivo-calls");
    }
}

// A node whose output ports carry what an input device hears.
bool isInputDevice(std::string_view mediaClass) {
    return mediaClass.rfind("Audio/Source", 0) == 0 || mediaClass == "Audio/Duplex";
}

} // namespace

PipeWireCaptureWatcher::PipeWireCaptureWatcher(CaptureChange onChange, LogSink& log)
    : onChange_(std::move(onChange)), log_(log) {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
    loop_ = pw_loop_new(nullptr);
    if (loop_ == nullptr) {
        return;
    }
    context_ = pw_context_new(loop_, nullptr, 0);
    if (context_ != nullptr) {
        nameDataThread(context_);
    }
    // The loop's events arrive on its one descriptor; the loop is entered only to iterate.
    loopWatch_ = g_unix_fd_add(pw_loop_get_fd(loop_), G_IO_IN, onLoopReadable, this);
    connect();
}

PipeWireCaptureWatcher::~PipeWireCaptureWatcher() {
    if (retry_ != 0) {
        g_source_remove(retry_);
    }
    if (loopWatch_ != 0) {
        g_source_remove(loopWatch_);
    }
    disconnect();
    if (context_ != nullptr) {
        pw_context_destroy(context_);
    }
    if (loop_ != nullptr) {
        pw_loop_destroy(loop_);
    }
}

void PipeWireCaptureWatcher::connect() {
    if (context_ == nullptr) {
        waitAndRetry("no PipeWire context");
        return;
    }
    pw_loop_enter(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_ != nullptr) {
        pw_core_add_listener(core_, &coreListener_, &kCoreEvents, this);
        registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
    }
    pw_loop_leave(loop_);
    if (core_ == nullptr) {
        waitAndRetry(std::strerror(errno));
        return;
    }
    state_ = State::connected;
}

void PipeWireCaptureWatcher::disconnect() {
    if (registry_ != nullptr) {
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        registry_ = nullptr;
    }
    if (core_ != nullptr) {
        spa_hook_remove(&coreListener_);
        pw_core_disconnect(core_);
        core_ = nullptr;
    }
    nodes_.clear();
    links_.clear();
}

void PipeWireCaptureWatcher::waitAndRetry(const std::string& why) {
    state_ = State::waiting;
    if (!loggedOutage_) {
        loggedOutage_ = true;
        log_.write("Quiet during calls: PipeWire does not answer (" + why +
                   "); calls make Kivo quiet once it does.");
    }
    if (recording_) {
        recording_ = false;
        if (onChange_) {
            onChange_(false);
        }
    }
    if (retry_ == 0) {
        retry_ = g_timeout_add(kRetryMilliseconds, onRetry, this);
    }
}

void PipeWireCaptureWatcher::retryDue() {
    retry_ = 0;
    disconnect();
    connect();
}

void PipeWireCaptureWatcher::loopReadable() {
    pw_loop_enter(loop_);
    pw_loop_iterate(loop_, 0);
    pw_loop_leave(loop_);
}

void PipeWireCaptureWatcher::global(std::uint32_t id, const char* type, const spa_dict* props) {
    loggedOutage_ = false;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const char* mediaClass =
            props != nullptr ? spa_dict_lookup(props, PW_KEY_MEDIA_CLASS) : nullptr;
        nodes_[id] = mediaClass != nullptr ? mediaClass : "";
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        links_[id] = {idProperty(props, PW_KEY_LINK_OUTPUT_NODE),
                      idProperty(props, PW_KEY_LINK_INPUT_NODE)};
    } else {
        return;
    }
    recount();
}

void PipeWireCaptureWatcher::globalRemoved(std::uint32_t id) {
    if (nodes_.erase(id) + links_.erase(id) > 0) {
        recount();
    }
}

void PipeWireCaptureWatcher::coreError(std::uint32_t id, int res, const char* message) {
    // An error of the core itself is the connection breaking (the daemon ended).
    if (id == PW_ID_CORE && res == -EPIPE) {
        waitAndRetry(message != nullptr ? message : "connection lost");
    }
}

void PipeWireCaptureWatcher::recount() {
    bool recording = false;
    for (const auto& [linkId, link] : links_) {
        const auto input = nodes_.find(link.input);
        const auto output = nodes_.find(link.output);
        if (input != nodes_.end() && output != nodes_.end() &&
            input->second == "Stream/Input/Audio" && isInputDevice(output->second)) {
            recording = true;
            break;
        }
    }
    if (recording != recording_) {
        recording_ = recording;
        if (onChange_) {
            onChange_(recording);
        }
    }
}

} // namespace kivo
