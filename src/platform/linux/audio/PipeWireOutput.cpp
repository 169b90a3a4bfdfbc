#include "platform/linux/audio/PipeWireOutput.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

// PipeWire's and SPA's C macros (listeners, pod builders) expand to C casts in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace kivo {
namespace {

constexpr long kRetryIntervalNs = 500'000'000;
constexpr long kWatchIntervalNs = 100'000'000;
constexpr int kQuietChecksForLoss = 2; // no process call for 200 ms while active
constexpr int kOpenTimeoutSeconds = 2;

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

timespec nanoseconds(long ns) {
    return timespec{ns / 1'000'000'000, ns % 1'000'000'000};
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
    static void retry(void* self, uint64_t /*expirations*/) {
        static_cast<PipeWireOutput*>(self)->onRetryTimer();
    }
    static void watchdog(void* self, uint64_t /*expirations*/) {
        static_cast<PipeWireOutput*>(self)->onWatchdogTimer();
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

PipeWireOutput::PipeWireOutput(LogSink& log, int periodFrames, std::string clientName)
    : log_(log), periodFrames_(periodFrames), clientName_(std::move(clientName)) {
    initOnce();
    loop_ = pw_thread_loop_new("kivo-audio", nullptr);
    pw_loop* loop = pw_thread_loop_get_loop(loop_);
    retryTimer_ = pw_loop_add_timer(loop, &Hooks::retry, this);
    watchdogTimer_ = pw_loop_add_timer(loop, &Hooks::watchdog, this);
}

PipeWireOutput::~PipeWireOutput() {
    close();
    pw_thread_loop_destroy(loop_); // frees the timers with the loop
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
    handler_ = std::move(handler);
}

bool PipeWireOutput::start(std::string& error) {
    if (!loopRunning_) {
        if (pw_thread_loop_start(loop_) < 0) {
            error = "pipewire: cannot start the loop thread";
            return false;
        }
        loopRunning_ = true;
    }
    LoopLock guard(loop_);
    wantRunning_ = true;
    if (phase_ == Phase::open) {
        setActive(true);
        return true;
    }
    if (phase_ == Phase::opening || retrying_) {
        error = "pipewire: server unavailable, retrying";
        return false;
    }
    // Open now and wait for the outcome; a local server answers within milliseconds.
    syncOpen_ = true;
    beginOpen();
    while (phase_ == Phase::opening) {
        if (pw_thread_loop_timed_wait(loop_, kOpenTimeoutSeconds) != 0 &&
            phase_ == Phase::opening) {
            onConnectionFailed("pipewire: no answer from the server");
        }
    }
    syncOpen_ = false;
    if (phase_ != Phase::open) {
        error = failure_;
        restorePending_ = true; // the retry's success is news to the caller
        armRetry();
        return false;
    }
    return true;
}

bool PipeWireOutput::resume() {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    if (phase_ != Phase::open) {
        return false; // lost, opening or closed: a start (on a thread that may wait) reopens
    }
    wantRunning_ = true;
    setActive(true);
    return true;
}

void PipeWireOutput::pause() {
    if (!loopRunning_) {
        return;
    }
    LoopLock guard(loop_);
    wantRunning_ = false;
    disarmRetry();
    if (phase_ == Phase::open) {
        setActive(false);
    }
}

void PipeWireOutput::close() {
    if (!loopRunning_) {
        return;
    }
    {
        LoopLock guard(loop_);
        wantRunning_ = false;
        disarmRetry();
        disposeConnection();
        phase_ = Phase::closed;
    }
    pw_thread_loop_stop(loop_); // joins the loop thread; the stream is gone, so no process call
    loopRunning_ = false;
}

bool PipeWireOutput::isRunning() const {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    return phase_ == Phase::open && active_;
}

AudioStreamFormat PipeWireOutput::format() const {
    AudioStreamFormat f;
    f.periodFrames = periodFrames_;
    if (loopRunning_) {
        LoopLock guard(loop_);
        if (phase_ == Phase::open) {
            // PipeWire converts to the device; the stream runs at the engine's rate.
            f.deviceSampleRate = kEngineSampleRate;
            f.deviceChannels = kEngineChannels;
        }
    }
    return f;
}

// ---- thread-loop lock held from here on ----

void PipeWireOutput::beginOpen() {
    disposeConnection();
    phase_ = Phase::opening;
    failure_.clear();
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    core_ = context_ != nullptr ? pw_context_connect(context_, nullptr, 0) : nullptr;
    if (core_ == nullptr) {
        onConnectionFailed(std::string("pipewire: ") + std::strerror(errno));
        return;
    }
    auto* coreHook = new spa_hook{};
    coreListener_ = coreHook;
    pw_core_add_listener(core_, coreHook, &Hooks::coreEvents(), this);

    const std::string latency =
        std::to_string(periodFrames_) + "/" + std::to_string(kEngineSampleRate);
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                          PW_KEY_APP_NAME, clientName_.c_str(), PW_KEY_NODE_NAME,
                          clientName_.c_str(), PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
    stream_ = pw_stream_new(core_, "Feedback sounds", props);
    if (stream_ == nullptr) {
        onConnectionFailed(std::string("pipewire: ") + std::strerror(errno));
        return;
    }
    auto* streamHook = new spa_hook{};
    streamListener_ = streamHook;
    pw_stream_add_listener(stream_, streamHook, &Hooks::streamEvents(), this);

    std::uint8_t podBuffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kEngineSampleRate;
    info.channels = kEngineChannels;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    active_ = wantRunning_;
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
        (active_ ? 0 : PW_STREAM_FLAG_INACTIVE));
    if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
        onConnectionFailed("pipewire: cannot connect the stream");
    }
}

void PipeWireOutput::disposeConnection() {
    armWatchdog(false);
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
}

void PipeWireOutput::onStreamState(int state, const char* error) {
    switch (static_cast<pw_stream_state>(state)) {
    case PW_STREAM_STATE_PAUSED:
    case PW_STREAM_STATE_STREAMING:
        if (phase_ == Phase::opening) {
            phase_ = Phase::open;
            setActive(wantRunning_);
            if (restorePending_ && !syncOpen_) {
                notify(AudioOutputEvent::deviceRestored);
            }
            restorePending_ = false;
            pw_thread_loop_signal(loop_, false);
        }
        return;
    case PW_STREAM_STATE_ERROR:
        onConnectionFailed(std::string("pipewire: ") + (error != nullptr ? error : "stream error"));
        return;
    case PW_STREAM_STATE_UNCONNECTED:
        if (phase_ == Phase::open || phase_ == Phase::opening) {
            onConnectionFailed("pipewire: stream disconnected");
        }
        return;
    default:
        return;
    }
}

void PipeWireOutput::onCoreError(std::uint32_t id, int res, const char* message) {
    if (id == PW_ID_CORE && (res == -EPIPE || phase_ == Phase::opening)) {
        onConnectionFailed(std::string("pipewire: ") + (message != nullptr ? message : "error"));
    }
}

void PipeWireOutput::onConnectionFailed(const std::string& reason) {
    if (phase_ == Phase::failed || phase_ == Phase::closed) {
        return;
    }
    const Phase before = phase_;
    failure_ = reason;
    phase_ = Phase::failed;
    active_ = false;
    armWatchdog(false);
    // The objects may be inside their own callbacks: they are freed by the next open.
    if (before == Phase::open) {
        restorePending_ = true;
        notify(AudioOutputEvent::deviceLost);
    }
    if (syncOpen_) {
        pw_thread_loop_signal(loop_, false);
        return; // start() reports the failure and arms the retry itself
    }
    armRetry();
}

void PipeWireOutput::armRetry() {
    if (!wantRunning_) {
        return; // a paused output tries again at the next start
    }
    retrying_ = true;
    timespec value = nanoseconds(kRetryIntervalNs);
    timespec interval = nanoseconds(0);
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retryTimer_, &value, &interval, false);
}

void PipeWireOutput::disarmRetry() {
    retrying_ = false;
    timespec zero = nanoseconds(0);
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retryTimer_, &zero, &zero, false);
}

void PipeWireOutput::onRetryTimer() {
    retrying_ = false;
    if (wantRunning_ && phase_ == Phase::failed) {
        beginOpen(); // on failure it arms the next retry
        if (phase_ == Phase::failed) {
            return;
        }
        retrying_ = phase_ == Phase::opening; // a retry in flight still refuses start()
    }
}

void PipeWireOutput::armWatchdog(bool on) {
    timespec zero = nanoseconds(0);
    if (!on) {
        pw_loop_update_timer(pw_thread_loop_get_loop(loop_), watchdogTimer_, &zero, &zero, false);
        return;
    }
    quietChecks_ = 0;
    callsAtLastCheck_ = processCalls_.load(std::memory_order_relaxed);
    timespec every = nanoseconds(kWatchIntervalNs);
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), watchdogTimer_, &every, &every, false);
}

void PipeWireOutput::onWatchdogTimer() {
    if (phase_ != Phase::open || !active_) {
        return;
    }
    const std::uint64_t calls = processCalls_.load(std::memory_order_relaxed);
    quietChecks_ = calls == callsAtLastCheck_ ? quietChecks_ + 1 : 0;
    callsAtLastCheck_ = calls;
    if (quietChecks_ >= kQuietChecksForLoss) {
        onConnectionFailed("pipewire: the stream stopped being called");
    }
}

void PipeWireOutput::setActive(bool active) {
    if (stream_ == nullptr) {
        return;
    }
    if (active != active_) {
        active_ = active;
        pw_stream_set_active(stream_, active);
    }
    armWatchdog(active);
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

void PipeWireOutput::notify(AudioOutputEvent event) {
    if (handler_) {
        handler_(event);
    }
}

} // namespace kivo
