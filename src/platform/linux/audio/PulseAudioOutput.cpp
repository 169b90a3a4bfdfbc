#include "platform/linux/audio/PulseAudioOutput.h"

#include "platform/linux/system/RealtimeKit.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kivo {
namespace {

// A mainloop-lock guard for the control thread.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

timeval deadlineIn(double seconds) {
    // Wall-clock deadline, as the mainloop API takes without a context.
    timeval tv{};
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, seconds > 0.0 ? static_cast<pa_usec_t>(seconds * 1e6) : 0);
    return tv;
}

std::string contextError(pa_context* c) {
    return c != nullptr ? pa_strerror(pa_context_errno(c)) : "no context";
}

ReconnectPolicy pulsePolicy() {
    ReconnectPolicy policy;
    policy.retryInterval = 0.5; // reopen attempts after a loss
    policy.openTimeout = 2.0;   // a server that accepts but never answers
    policy.watchInterval = 0.0; // no render watchdog (see the header)
    policy.retryingText = "pulse: sound server unavailable, retrying";
    policy.noAnswerText = "pulse: no answer from the server";
    return policy;
}

constexpr std::size_t kFrameBytes = sizeof(float) * kEngineChannels;

} // namespace

// The stream's queue as QueueWriter writes into it: the write memory libpulse lends, handed
// back with a seek relative to the write index (negative: over queued frames).
class PulseAudioOutput::Sink final : public QueueSink {
public:
    explicit Sink(PulseAudioOutput& out) : out_(out) {}
    float* beginWrite(std::size_t& frames) override {
        void* data = nullptr;
        std::size_t size = frames * kFrameBytes;
        if (pa_stream_begin_write(out_.stream_, &data, &size) < 0 || data == nullptr) {
            frames = 0;
            return nullptr;
        }
        frames = size / kFrameBytes;
        data_ = data;
        return static_cast<float*>(data);
    }
    void commitWrite(std::size_t frames, std::size_t back) override {
        const auto offset = -static_cast<std::int64_t>(back * kFrameBytes);
        if (pa_stream_write(out_.stream_, data_, frames * kFrameBytes, nullptr, offset,
                            PA_SEEK_RELATIVE) < 0) {
            pa_stream_cancel_write(out_.stream_);
            return;
        }
        out_.writtenFrames_ = out_.writtenFrames_ - back + frames;
    }

private:
    PulseAudioOutput& out_;
    void* data_ = nullptr;
};

PulseAudioOutput::PulseAudioOutput(std::string clientName, LogSink* log)
    : clientName_(std::move(clientName)), log_(log), loop_(pa_threaded_mainloop_new()),
      api_(pa_threaded_mainloop_get_api(loop_)), machine_(*this, clock_, pulsePolicy()) {
    pa_threaded_mainloop_set_name(loop_, "kivo-pulse");
    devices_.setChanged([this] { onDevicesChanged(); });
}

PulseAudioOutput::~PulseAudioOutput() {
    close();
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::attach(AudioRenderSource& source, EventHandler handler) {
    LoopLock guard(loop_);
    source_ = &source;
    writer_.emplace(source, kHistoryFrames);
    machine_.attach(std::move(handler));
}

Result<void> PulseAudioOutput::start() {
    if (!loopRunning_) {
        if (pa_threaded_mainloop_start(loop_) < 0) {
            return fail("pulse: cannot start the mainloop thread");
        }
        loopRunning_ = true;
        // On the mainloop thread itself, ahead of everything the open below asks of it. Queued
        // under the lock like any other call from outside that thread: the queueing adds a
        // defer event and then sets its destroy callback, and the running thread would
        // otherwise dispatch and free the event in between (libpulse aborts).
        LoopLock guard(loop_);
        pa_threaded_mainloop_once_unlocked(
            loop_,
            [](pa_threaded_mainloop* /*loop*/, void* self) {
                auto* out = static_cast<PulseAudioOutput*>(self);
                const PriorityOutcome outcome = raiseThreadPriority(::gettid());
                if (out->log_ != nullptr) {
                    out->log_->write(describe(outcome, "kivo-pulse"));
                }
            },
            this);
    }
    LoopLock guard(loop_);
    if (changesEvent_ == nullptr && changesFd_.valid()) {
        changesEvent_ = api_->io_new(
            api_, changesFd_.fd(), PA_IO_EVENT_INPUT,
            [](pa_mainloop_api* /*api*/, pa_io_event* /*e*/, int /*fd*/,
               pa_io_event_flags_t /*events*/,
               void* self) { static_cast<PulseAudioOutput*>(self)->onChangesQueued(); },
            this);
    }
    // An open waits for its outcome; the connection is local, so this takes a few ms.
    return machine_.start();
}

bool PulseAudioOutput::resume() {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    return machine_.resume();
}

void PulseAudioOutput::pause() {
    if (!loopRunning_) {
        return;
    }
    LoopLock guard(loop_);
    machine_.pause();
}

void PulseAudioOutput::close() {
    if (!loopRunning_) {
        return;
    }
    {
        LoopLock guard(loop_);
        machine_.close();
        if (changesEvent_ != nullptr) {
            api_->io_free(changesEvent_);
            changesEvent_ = nullptr;
        }
    }
    pa_threaded_mainloop_stop(loop_); // joins the thread: no render call after this
    loopRunning_ = false;
}

bool PulseAudioOutput::isRunning() const {
    if (!loopRunning_) {
        return false;
    }
    LoopLock guard(loop_);
    return machine_.isRunning();
}

AudioStreamFormat PulseAudioOutput::format() const {
    AudioStreamFormat f;
    f.periodFrames = kRequestFrames;
    if (loopRunning_) {
        LoopLock guard(loop_);
        f.deviceSampleRate = deviceRate_;
        f.deviceChannels = deviceChannels_;
    }
    return f;
}

void PulseAudioOutput::changesQueued() noexcept {
    // One wake-up for any number of changes queued before the mainloop takes it.
    if (!changesSignalled_.exchange(true, std::memory_order_acq_rel)) {
        changesFd_.signal();
    }
}

void PulseAudioOutput::setDevice(std::string name) {
    LoopLock guard(loop_);
    target_ = std::move(name);
    moveWhereWanted();
}

void PulseAudioOutput::watchDevices(DevicesHandler handler) {
    LoopLock guard(loop_);
    devicesHandler_ = std::move(handler);
    if (devicesHandler_ && publishedDevices_.known) {
        devicesHandler_(publishedDevices_);
    }
}

// ---- mainloop lock held from here on ----

void PulseAudioOutput::open() {
    dispose();
    context_ = pa_context_new(api_, clientName_.c_str());
    if (context_ == nullptr) {
        machine_.failed("pulse: cannot create a context");
        return;
    }
    pa_context_set_state_callback(context_, &PulseAudioOutput::contextStateThunk, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        machine_.failed("pulse: " + contextError(context_));
    }
}

void PulseAudioOutput::abandon() {
    dispose();
    deviceRate_ = 0;
    deviceChannels_ = 0;
}

void PulseAudioOutput::dispose() {
    cancelRewrite();
    if (move_ != nullptr) {
        pa_operation_cancel(move_);
        pa_operation_unref(move_);
        move_ = nullptr;
    }
    devices_.end();
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    corked_ = true;
    publishDevices(); // the server's devices are unknown until the next connection knows them
}

void PulseAudioOutput::setFlowing(bool flowing) {
    if (stream_ == nullptr) {
        return;
    }
    if (flowing == corked_) {
        corked_ = !flowing;
        if (pa_operation* op = pa_stream_cork(stream_, corked_ ? 1 : 0, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
}

std::uint64_t PulseAudioOutput::renderCalls() const {
    return renderCalls_.load(std::memory_order_relaxed);
}

void PulseAudioOutput::scheduleWakeUp(std::optional<double> at) {
    if (wakeUp_ != nullptr) {
        api_->time_free(wakeUp_);
        wakeUp_ = nullptr;
    }
    if (!at) {
        return;
    }
    const timeval when = deadlineIn(*at - clock_.now());
    wakeUp_ = api_->time_new(
        api_, &when,
        [](pa_mainloop_api* /*api*/, pa_time_event* /*e*/, const timeval* /*tv*/, void* self) {
            auto* out = static_cast<PulseAudioOutput*>(self);
            out->api_->time_free(out->wakeUp_); // one-shot: the machine asks for the next one
            out->wakeUp_ = nullptr;
            out->machine_.onWakeUp();
        },
        this);
}

void PulseAudioOutput::waitForOutcome() {
    pa_threaded_mainloop_wait(loop_);
}

void PulseAudioOutput::wakeWaiter() {
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseAudioOutput::contextStateThunk(pa_context* /*c*/, void* self) {
    static_cast<PulseAudioOutput*>(self)->onContextState();
}
void PulseAudioOutput::streamStateThunk(pa_stream* /*s*/, void* self) {
    static_cast<PulseAudioOutput*>(self)->onStreamState();
}
void PulseAudioOutput::writeThunk(pa_stream* /*s*/, std::size_t bytes, void* self) {
    static_cast<PulseAudioOutput*>(self)->onWrite(bytes);
}

void PulseAudioOutput::onContextState() {
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
        // The stream follows once the sinks are known (onDevicesChanged), so that it can be
        // made on the chosen one.
        if (stream_ == nullptr) {
            devices_.begin(context_);
        }
        return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        machine_.failed("pulse: " + contextError(context_));
        return;
    default:
        return;
    }
}

void PulseAudioOutput::connectStream() {
    pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kEngineSampleRate),
                                static_cast<std::uint8_t>(kEngineChannels)};
    stream_ = pa_stream_new(context_, "Feedback sounds", &sampleFormat, nullptr);
    if (stream_ == nullptr) {
        machine_.failed("pulse: " + contextError(context_));
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseAudioOutput::streamStateThunk, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutput::writeThunk, this);
    pa_stream_set_moved_callback(stream_, &PulseAudioOutput::movedThunk, this);
    writtenFrames_ = 0;
    // kQueueFrames queued, asked for kRequestFrames at a time. Without ADJUST_LATENCY the
    // server gives its sink what the queue leaves beyond two requests (kSinkFrames), so the
    // sink itself holds little: that is what a sound placed at the read position waits.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(kQueueFrames * kFrameBytes);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(kRequestFrames * kFrameBytes);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const bool flowing = machine_.runningWanted();
    const auto flags = static_cast<pa_stream_flags_t>(flowing ? 0 : PA_STREAM_START_CORKED);
    corked_ = !flowing;
    // The chosen sink by name while it is there; otherwise no name, which leaves the stream to
    // the server's default and lets the server move it when the default changes.
    const std::string device =
        !target_.empty() && devices_.known() && devicesNow().find(target_) != nullptr ? target_
                                                                                      : "";
    if (pa_stream_connect_playback(stream_, device.empty() ? nullptr : device.c_str(), &attr, flags,
                                   nullptr, nullptr) < 0) {
        machine_.failed("pulse: " + contextError(context_));
    }
}

void PulseAudioOutput::sinkInfoThunk(pa_context* /*c*/, const pa_sink_info* info, int eol,
                                     void* self) {
    auto* out = static_cast<PulseAudioOutput*>(self);
    if (eol == 0 && info != nullptr) {
        out->deviceRate_ = static_cast<int>(info->sample_spec.rate);
        out->deviceChannels_ = static_cast<int>(info->sample_spec.channels);
        return;
    }
    // The end of the answer (or a failed query): the open is complete, unless the connection
    // went away meanwhile.
    if (out->machine_.state() == StreamState::opening && out->stream_ != nullptr &&
        pa_stream_get_state(out->stream_) == PA_STREAM_READY) {
        out->machine_.opened();
        out->moveWhereWanted(); // the sinks may have changed while the stream was made
        out->publishDevices();
    }
}

void PulseAudioOutput::onStreamState() {
    switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY: {
        // The open completes once the device's own format is known, so whoever the open
        // answers (start, the restore event) reads the device's rate rather than 0. The open
        // timeout still runs meanwhile and fails a server that never answers.
        if (pa_operation* op =
                pa_context_get_sink_info_by_index(context_, pa_stream_get_device_index(stream_),
                                                  &PulseAudioOutput::sinkInfoThunk, this)) {
            pa_operation_unref(op);
            return;
        }
        machine_.opened();
        return;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        machine_.failed("pulse: " + contextError(context_));
        return;
    default:
        return;
    }
}

void PulseAudioOutput::onWrite(std::size_t bytes) {
    renderCalls_.fetch_add(1, std::memory_order_relaxed);
    if (!writer_ || timing_ != nullptr) {
        return; // the rewrite under way writes what the server asks for meanwhile
    }
    Sink sink(*this);
    const std::size_t frames = bytes / kFrameBytes;
    if (writtenFrames_ == 0) {
        writer_->render(sink, frames); // a new stream: nothing queued to go ahead of
    } else if (source_->hasQueuedChanges()) {
        requestRewrite(); // the change's wake-up may still be on its way
    } else {
        writer_->append(sink, frames);
    }
}

void PulseAudioOutput::onChangesQueued() {
    changesFd_.drain();
    changesSignalled_.store(false, std::memory_order_release);
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY &&
        writtenFrames_ > 0) {
        requestRewrite();
    }
}

void PulseAudioOutput::requestRewrite() {
    if (timing_ != nullptr) {
        return; // the answer on its way serves this change too
    }
    timing_ = pa_stream_update_timing_info(stream_, &PulseAudioOutput::timingThunk, this);
    if (timing_ == nullptr) {
        // No answer to wait for: the change goes behind the queue, as it would without this.
        Sink sink(*this);
        writer_->render(sink, pa_stream_writable_size(stream_) / kFrameBytes);
    }
}

void PulseAudioOutput::cancelRewrite() {
    if (timing_ != nullptr) {
        pa_operation_cancel(timing_);
        pa_operation_unref(timing_);
        timing_ = nullptr;
    }
}

void PulseAudioOutput::timingThunk(pa_stream* /*s*/, int success, void* self) {
    static_cast<PulseAudioOutput*>(self)->onTiming(success != 0);
}

void PulseAudioOutput::onTiming(bool ok) {
    pa_operation_unref(timing_);
    timing_ = nullptr;
    Sink sink(*this);
    const std::size_t more = pa_stream_writable_size(stream_) / kFrameBytes;
    const pa_timing_info* info = ok ? pa_stream_get_timing_info(stream_) : nullptr;
    if (info == nullptr || info->read_index_corrupt != 0 || info->read_index < 0) {
        writer_->render(sink, more);
        return;
    }
    // Frames the sink may read before the rewrite arrives: the way there and back of the
    // timing answer, which the write takes again, plus the guard.
    const auto transport =
        static_cast<std::uint64_t>(info->transport_usec) * kEngineSampleRate / 1'000'000;
    const std::uint64_t from =
        static_cast<std::uint64_t>(info->read_index) / kFrameBytes + 2 * transport + kGuardFrames;
    const std::size_t overwritable =
        writtenFrames_ > from ? static_cast<std::size_t>(writtenFrames_ - from) : 0;
    writer_->rewrite(sink, overwritable, more);
}

// ---- devices ----

OutputDevices PulseAudioOutput::devicesNow() const {
    OutputDevices now;
    now.known = devices_.known();
    if (!now.known) {
        return now;
    }
    now.devices = devices_.devices();
    now.defaultName = devices_.defaultName();
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        now.current = devices_.nameOf(pa_stream_get_device_index(stream_));
    }
    return now;
}

void PulseAudioOutput::publishDevices() {
    OutputDevices now = devicesNow();
    if (now == publishedDevices_) {
        return;
    }
    publishedDevices_ = std::move(now);
    if (devicesHandler_) {
        devicesHandler_(publishedDevices_);
    }
}

void PulseAudioOutput::onDevicesChanged() {
    if (stream_ == nullptr) {
        if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY &&
            machine_.state() == StreamState::opening) {
            connectStream();
        }
    } else {
        moveWhereWanted();
    }
    publishDevices();
}

void PulseAudioOutput::moveWhereWanted() {
    if (move_ != nullptr || stream_ == nullptr || !devices_.known() ||
        pa_stream_get_state(stream_) != PA_STREAM_READY) {
        return; // a move under way, or no stream to move yet: asked again once there is
    }
    const OutputDevices now = devicesNow();
    const std::string wanted = wantedDevice(now, target_);
    if (wanted.empty() || wanted == now.current) {
        return;
    }
    move_ =
        pa_context_move_sink_input_by_name(context_, pa_stream_get_index(stream_), wanted.c_str(),
                                           &PulseAudioOutput::moveDoneThunk, this);
}

void PulseAudioOutput::movedThunk(pa_stream* /*s*/, void* self) {
    static_cast<PulseAudioOutput*>(self)->onMoved();
}

void PulseAudioOutput::onMoved() {
    // The device's own format, for format(); the stream itself keeps the engine's.
    if (pa_operation* op =
            pa_context_get_sink_info_by_index(context_, pa_stream_get_device_index(stream_),
                                              &PulseAudioOutput::deviceFormatThunk, this)) {
        pa_operation_unref(op);
    }
    publishDevices();
}

void PulseAudioOutput::deviceFormatThunk(pa_context* /*c*/, const pa_sink_info* info, int eol,
                                         void* self) {
    auto* out = static_cast<PulseAudioOutput*>(self);
    if (eol == 0 && info != nullptr) {
        out->deviceRate_ = static_cast<int>(info->sample_spec.rate);
        out->deviceChannels_ = static_cast<int>(info->sample_spec.channels);
    }
}

void PulseAudioOutput::moveDoneThunk(pa_context* c, int success, void* self) {
    auto* out = static_cast<PulseAudioOutput*>(self);
    pa_operation_unref(out->move_);
    out->move_ = nullptr;
    if (success == 0 && out->log_ != nullptr) {
        out->log_->write("pulse: the sound could not move to the chosen device: " +
                         contextError(c));
    }
    out->publishDevices();
}

} // namespace kivo
