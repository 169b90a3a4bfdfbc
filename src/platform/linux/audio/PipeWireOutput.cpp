#include "platform/linux/audio/PipeWireOutput.h"

#include "platform/linux/system/RealtimeKit.h"

#include <pipewire/pipewire.h>
#include <pthread.h>
#include <spa/param/audio/format-utils.h>
#include <unistd.h>

// PipeWire's and SPA's C macros (listeners, pod builders) expand to C casts in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

namespace kivo {
namespace {

void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

class LoopLock {
public:
    explicit LoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop); }
    ~LoopLock() { pw_thread_loop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pw_thread_loop* loop_;
};

ReconnectPolicy pipeWirePolicy() {
    ReconnectPolicy policy;
    policy.retryInterval = 0.5;
    policy.openTimeout = 2.0;
    policy.watchInterval = 0.1; // no process call for 2 checks, 200 ms, while active: lost
    policy.quietChecksForLoss = 2;
    policy.retryingText = "pipewire: server unavailable, retrying";
    policy.noAnswerText = "pipewire: no answer from the server";
    policy.stalledText = "pipewire: the stream stopped being called";
    return policy;
}

// Each connection's context runs its own real-time data thread, which PipeWire leaves with the
// process's name; it gets ours, so that every thread of Kivo says what it is. PipeWire's thread
// utilities hand out the thread as its pthread_t.
void nameDataThread(pw_context* context) {
    pw_data_loop* loop = pw_context_get_data_loop(context);
    spa_thread* thread = loop != nullptr ? pw_data_loop_get_thread(loop) : nullptr;
    if (thread != nullptr) {
        pthread_setname_np(reinterpret_cast<pthread_t>(thread), "kivo-audio-rt");
    }
}

// The kernel's id of the connection's data thread, found by the name nameDataThread gave it
// (one connection at a time: the previous one's thread is gone before the next begins); 0 when
// there is none. PipeWire hands out the thread only as its pthread_t.
int dataThreadId() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "kivo-audio-rt") {
            return std::atoi(task.path().filename().c_str());
        }
    }
    return 0;
}

} // namespace

struct PipeWireOutput::Hooks {
    static void streamState(void* self, pw_stream_state /*old*/, pw_stream_state state,
                            const char* error) {
        static_cast<PipeWireOutput*>(self)->onStreamState(state, error);
    }
    static void process(void* self) { static_cast<PipeWireOutput*>(self)->onProcess(); }
    static void coreError(void* self, uint32_t id, int /*seq*/, int res, const char* message) {
        static_cast<PipeWireOutput*>(self)->onCoreError(id, res, message);
    }
    static void wakeUp(void* self, uint64_t /*expirations*/) {
        static_cast<PipeWireOutput*>(self)->machine_.onWakeUp();
    }

    static const pw_stream_events& streamEvents() {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &Hooks::streamState;
            e.process = &Hooks::process;
            return e;
        }();
        return events;
    }
    static const pw_core_events& coreEvents() {
        static const pw_core_events events = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.error = &Hooks::coreError;
            return e;
        }();
        return events;
    }
};

PipeWireOutput::PipeWireOutput(int periodFrames, std::string clientName, LogSink* log)
    : periodFrames_(periodFrames), clientName_(std::move(clientName)), log_(log),
      machine_(*this, clock_, pipeWirePolicy()) {
    devices_.setChanged([this] { onDevicesChanged(); });
    initOnce();
    loop_ = pw_thread_loop_new("kivo-audio", nullptr);
    wakeUp_ = pw_loop_add_timer(pw_thread_loop_get_loop(loop_), &Hooks::wakeUp, this);
}

PipeWireOutput::~PipeWireOutput() {
    close();
    pw_thread_loop_destroy(loop_); // frees the timer with the loop
}

bool PipeWireOutput::serverAnswers() {
    initOnce();
    pw_main_loop* loop = pw_main_loop_new(nullptr);
    if (loop == nullptr) {
        return false;
    }
    pw_context* context = pw_context_new(pw_main_loop_get_loop(loop), nullptr, 0);
    pw_core* core = context != nullptr ? pw_context_connect(context, nullptr, 0) : nullptr;
    const bool ok = core != nullptr;
    if (core != nullptr) {
        pw_core_disconnect(core);
    }
    if (context != nullptr) {
        pw_context_destroy(context);
    }
    pw_main_loop_destroy(loop);
    return ok;
}

void PipeWireOutput::attach(AudioRenderSource& source, EventHandler handler) {
    source_ = &source;
    machine_.attach(std::move(handler));
}

Result<void> PipeWireOutput::start() {
    if (!loopRunning_) {
        if (pw_thread_loop_start(loop_) < 0) {
            return fail("pipewire: cannot start the loop thread");
        }
        loopRunning_ = true;
    }
    Result<void> started;
    {
        LoopLock guard(loop_);
        // An open waits for its outcome; a local server answers within milliseconds.
        started = machine_.start();
    }
    const int thread = started ? dataThreadId() : 0;
    if (thread != 0 && thread != raisedThread_) {
        raisedThread_ = thread;
        const PriorityOutcome outcome = raiseThreadPriority(thread);
        if (log_ != nullptr) {
            log_->write(describe(outcome, "kivo-audio-rt"));
        }
    }
    return started;
}

bool PipeWireOutput::resume() {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    return machine_.resume();
}

void PipeWireOutput::pause() {
    if (!loopRunning_) {
        return;
    }
    LoopLock guard(loop_);
    machine_.pause();
}

void PipeWireOutput::close() {
    if (!loopRunning_) {
        return;
    }
    {
        LoopLock guard(loop_);
        machine_.close();
    }
    pw_thread_loop_stop(loop_); // joins the loop thread; the stream is gone, so no process call
    loopRunning_ = false;
}

bool PipeWireOutput::isRunning() const {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    return machine_.isRunning();
}

AudioStreamFormat PipeWireOutput::format() const {
    AudioStreamFormat f;
    f.periodFrames = periodFrames_;
    if (loopRunning_) {
        LoopLock guard(loop_);
        if (machine_.state() == StreamState::open) {
            // PipeWire converts to the device; the stream runs at the engine's rate.
            f.deviceSampleRate = kEngineSampleRate;
            f.deviceChannels = kEngineChannels;
        }
    }
    return f;
}

void PipeWireOutput::setDevice(std::string name) {
    LoopLock guard(loop_);
    if (name != target_) {
        lastMove_.clear();
    }
    target_ = std::move(name);
    moveWhereWanted();
}

void PipeWireOutput::watchDevices(DevicesHandler handler) {
    LoopLock guard(loop_);
    devicesHandler_ = std::move(handler);
    if (devicesHandler_ && publishedDevices_.known) {
        devicesHandler_(publishedDevices_);
    }
}

// ---- thread-loop lock held from here on ----

void PipeWireOutput::open() {
    dispose();
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (context_ != nullptr) {
        nameDataThread(context_);
    }
    core_ = context_ != nullptr ? pw_context_connect(context_, nullptr, 0) : nullptr;
    if (core_ == nullptr) {
        machine_.failed(std::string("pipewire: ") + std::strerror(errno));
        return;
    }
    auto* coreHook = new spa_hook{};
    coreListener_ = coreHook;
    pw_core_add_listener(core_, coreHook, &Hooks::coreEvents(), this);

    devices_.begin(core_);

    const std::string latency =
        std::to_string(periodFrames_) + "/" + std::to_string(kEngineSampleRate);
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                          PW_KEY_APP_NAME, clientName_.c_str(), PW_KEY_NODE_NAME,
                          clientName_.c_str(), PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
    // The chosen sink; one that is not there leaves the stream to the default.
    if (!target_.empty()) {
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, target_.c_str());
    }
    stream_ = pw_stream_new(core_, "Feedback sounds", props);
    if (stream_ == nullptr) {
        machine_.failed(std::string("pipewire: ") + std::strerror(errno));
        return;
    }
    auto* streamHook = new spa_hook{};
    streamListener_ = streamHook;
    pw_stream_add_listener(stream_, streamHook, &Hooks::streamEvents(), this);
    active_ = machine_.runningWanted();
    if (connectStream() < 0) {
        machine_.failed("pipewire: cannot connect the stream");
    }
}

int PipeWireOutput::connectStream() {
    std::uint8_t podBuffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kEngineSampleRate;
    info.channels = kEngineChannels;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
        (active_ ? 0 : PW_STREAM_FLAG_INACTIVE));
    return pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1);
}

void PipeWireOutput::abandon() {
    // The objects may be inside their own callbacks: they are freed by the next open or close.
    active_ = false;
    moving_ = false;
    devices_.forget();
    publishDevices();
}

void PipeWireOutput::dispose() {
    devices_.end(); // its proxies go before the core that made them
    moving_ = false;
    if (stream_ != nullptr) {
        // Unhooked first, so that destroying reports no "unconnected" state as a loss.
        spa_hook_remove(static_cast<spa_hook*>(streamListener_));
        pw_stream_destroy(stream_);
        stream_ = nullptr;
    }
    delete static_cast<spa_hook*>(streamListener_);
    streamListener_ = nullptr;
    if (core_ != nullptr) {
        spa_hook_remove(static_cast<spa_hook*>(coreListener_));
        pw_core_disconnect(core_);
        core_ = nullptr;
    }
    delete static_cast<spa_hook*>(coreListener_);
    coreListener_ = nullptr;
    if (context_ != nullptr) {
        pw_context_destroy(context_);
        context_ = nullptr;
    }
    active_ = false;
    publishDevices();
}

void PipeWireOutput::setFlowing(bool flowing) {
    if (stream_ != nullptr && flowing != active_) {
        active_ = flowing;
        pw_stream_set_active(stream_, flowing);
    }
}

std::uint64_t PipeWireOutput::renderCalls() const {
    // A stream connected again for a move has no node to call for a moment: that is no loss.
    if (moving_) {
        ++moveTicks_;
    }
    return processCalls_.load(std::memory_order_relaxed) + moveTicks_;
}

void PipeWireOutput::scheduleWakeUp(std::optional<double> at) {
    timespec value{0, 0}; // all zero: disarmed
    timespec once{0, 0};  // no repeat interval
    if (at) {
        const auto ns = std::max<long long>(static_cast<long long>((*at - clock_.now()) * 1e9),
                                            1); // 0 would disarm
        value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), wakeUp_, &value, &once, false);
}

void PipeWireOutput::waitForOutcome() {
    pw_thread_loop_wait(loop_);
}

void PipeWireOutput::wakeWaiter() {
    pw_thread_loop_signal(loop_, false);
}

void PipeWireOutput::onStreamState(int state, const char* error) {
    // Disconnected for a move: the states of the old connection's end (paused, unconnected)
    // say nothing about the new one, which follows at once.
    if (disconnecting_ ||
        (moving_ && static_cast<pw_stream_state>(state) == PW_STREAM_STATE_UNCONNECTED)) {
        return;
    }
    switch (static_cast<pw_stream_state>(state)) {
    case PW_STREAM_STATE_PAUSED:
    case PW_STREAM_STATE_STREAMING:
        moving_ = false;
        machine_.opened(); // the first of these completes an open; later ones change nothing
        publishDevices();  // the node id is known from here on
        return;
    case PW_STREAM_STATE_ERROR:
        machine_.failed(std::string("pipewire: ") + (error != nullptr ? error : "stream error"));
        return;
    case PW_STREAM_STATE_UNCONNECTED:
        machine_.failed("pipewire: stream disconnected");
        return;
    default:
        return;
    }
}

void PipeWireOutput::onCoreError(std::uint32_t id, int res, const char* message) {
    if (id == PW_ID_CORE && (res == -EPIPE || machine_.state() == StreamState::opening)) {
        machine_.failed(std::string("pipewire: ") + (message != nullptr ? message : "error"));
    }
}

void PipeWireOutput::onProcess() {
    processCalls_.fetch_add(1, std::memory_order_relaxed);
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (buffer == nullptr) {
        return;
    }
    spa_data& data = buffer->buffer->datas[0];
    if (data.data == nullptr) {
        pw_stream_queue_buffer(stream_, buffer);
        return;
    }
    constexpr std::size_t kFrameBytes = sizeof(float) * kEngineChannels;
    std::size_t frames = data.maxsize / kFrameBytes;
    if (buffer->requested != 0) {
        frames = std::min<std::size_t>(frames, buffer->requested);
    }
    auto* out = static_cast<float*>(data.data);
    if (source_ != nullptr) {
        source_->render(out, frames);
    } else {
        std::fill(out, out + frames * kEngineChannels, 0.0F);
    }
    data.chunk->offset = 0;
    data.chunk->stride = static_cast<std::int32_t>(kFrameBytes);
    data.chunk->size = static_cast<std::uint32_t>(frames * kFrameBytes);
    pw_stream_queue_buffer(stream_, buffer);
}

// ---- devices ----

OutputDevices PipeWireOutput::devicesNow() const {
    OutputDevices now;
    now.known = devices_.known();
    if (!now.known) {
        return now;
    }
    now.devices = devices_.devices();
    now.defaultName = devices_.defaultName();
    if (stream_ != nullptr && !moving_) {
        const std::uint32_t node = pw_stream_get_node_id(stream_);
        if (node != SPA_ID_INVALID) {
            now.current = devices_.linkedSink(node);
        }
    }
    return now;
}

void PipeWireOutput::publishDevices() {
    OutputDevices now = devicesNow();
    if (now == publishedDevices_) {
        return;
    }
    publishedDevices_ = std::move(now);
    if (devicesHandler_) {
        devicesHandler_(publishedDevices_);
    }
}

void PipeWireOutput::onDevicesChanged() {
    moveWhereWanted();
    publishDevices();
}

void PipeWireOutput::moveWhereWanted() {
    if (moving_ || stream_ == nullptr || machine_.state() != StreamState::open ||
        !devices_.known()) {
        return;
    }
    const OutputDevices now = devicesNow();
    const std::string wanted = wantedDevice(now, target_);
    if (!now.current.empty() && now.current == lastMove_) {
        lastMove_.clear(); // the last move got there
    }
    // Unlinked (just connected, or between two links): asked again when the link comes.
    if (wanted.empty() || now.current.empty() || wanted == now.current || wanted == lastMove_) {
        return;
    }
    moving_ = true;
    lastMove_ = wanted;
    disconnecting_ = true;
    pw_stream_disconnect(stream_);
    disconnecting_ = false;
    const spa_dict_item item = SPA_DICT_ITEM_INIT(PW_KEY_TARGET_OBJECT, wanted.c_str());
    const spa_dict dict = SPA_DICT_INIT(&item, 1);
    pw_stream_update_properties(stream_, &dict);
    if (connectStream() < 0) {
        moving_ = false;
        machine_.failed("pipewire: cannot connect the stream");
    }
}

} // namespace kivo
