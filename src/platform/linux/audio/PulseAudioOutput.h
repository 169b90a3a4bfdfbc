#pragma once

#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"
#include "core/util/EventFd.h"
#include "platform/linux/audio/PulseDeviceList.h"
#include "platform/linux/audio/QueueWriter.h"
#include "platform/linux/audio/ReconnectingStream.h"
#include "platform/linux/system/MonotonicClock.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_io_event;
struct pa_operation;
struct pa_mainloop_api;
struct pa_sink_info;

namespace kivo {

// An output straight on libpulse, for a PulseAudio server or PipeWire's pulse server.
// Pausing corks the stream: the server stops asking for data, our thread sleeps in poll and
// costs nothing, and resuming is one uncork message on a stream that is already connected and
// prebuffered, so the first sound after a pause is as early as any other.
//
// Threads: attach/start/pause/close/isRunning/format from one control thread at a time, resume
// from any thread; they take the mainloop lock for a few calls and wait only while a stream is
// being opened by start (resume never opens: it uncorks an open stream or returns false).
// The attached source renders in the write callback on libpulse's mainloop thread (named
// "kivo-pulse"); device events, the 2 s open timeout and the 0.5 s reopen retries run there too
// (with the mainloop lock held). Once, when it starts, that thread asks RealtimeKit for
// real-time priority (waiting for the system bus, before the first stream opens) and logs the
// outcome in one line; without the broker it stays as it is. changesQueued runs on the thread
// that queued a change: one atomic exchange and at most one eventfd write.
//
// When the stream opens, counts as lost and is reopened is ReconnectingStream's (see its state
// diagram); this class opens, corks and frees libpulse's context and stream for it, with no
// render watchdog: the server reports a vanished server or sink itself within milliseconds,
// while it may legitimately leave a stream unserved for a while (a null sink finishing a long
// idle block, a sink resuming from suspend), and treating that as a loss would reconnect in a
// loop. An open completes once the device's format is known.
//
// Writing (QueueWriter): the server keeps kQueueFrames queued and asks for more every
// kRequestFrames (25 ms: about 80 wake-ups a second while the stream runs). Those frames go
// behind the queue without the engine's queued changes. A change (a new sound) wakes the
// mainloop through an eventfd (changesQueued, from the thread that queued it); the mainloop
// asks the server for its timing, and with the answer's read position renders the frames
// queued past it again, the change taken up, and writes them over the queue, so a sound
// starts just ahead of the read position: the queue's length costs no latency. The safety
// margin past the read position is the time the write takes to reach the server (libpulse's
// measured transport time, twice: the answer came that way and the write goes) plus a fixed
// kGuardFrames. The server re-renders its sink where a write lands behind what it has read
// meanwhile.
//
// Devices (PulseDeviceList): the context subscribes to the server's sink and server events and
// keeps the sinks and the default known; the stream connects once they are, to the chosen sink
// where it is there (setDevice), else unnamed, so that the server puts it on the default and
// moves it when the default changes. Whenever the sinks, the default or the choice change and
// the stream is not where it belongs (core/model/OutputDevice.h, wantedDevice), it is moved
// there with the server's move request: no reopen, the queue goes with it. A move the server
// makes itself (a sink removed, another client's request) is reported, not undone.
class PulseAudioOutput final : public AudioOutput, private StreamConnection {
public:
    // The server asks for this much at a time (25 ms). Each request costs two wake-ups (the
    // request, and the release of the memory block written before): about 80 a second.
    static constexpr int kRequestFrames = 1200;
    static constexpr int kSinkFrames = 64; // what the sink itself holds (its latency)
    static constexpr int kQueueFrames = 2 * kRequestFrames + kSinkFrames;
    static constexpr int kGuardFrames = 16;             // 0.33 ms past the read position, untouched
    static constexpr int kHistoryFrames = kQueueFrames; // a rewrite goes back at most the queue

    // `log`, when given, gets the one line on the mainloop thread's priority (RealtimeKit).
    explicit PulseAudioOutput(std::string clientName = "Kivo", LogSink* log = nullptr);
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    void attach(AudioRenderSource& source, EventHandler handler) override;
    Result<void> start() override;
    bool resume() override;
    void pause() override;
    void close() override;
    bool isRunning() const override;
    AudioStreamFormat format() const override;
    void changesQueued() noexcept override;
    void setDevice(std::string name) override;
    void watchDevices(DevicesHandler handler) override;

private:
    class Sink;
    // StreamConnection, called by machine_ with the mainloop lock held.
    void open() override;
    void abandon() override;
    void dispose() override;
    void setFlowing(bool flowing) override;
    std::uint64_t renderCalls() const override;
    void scheduleWakeUp(std::optional<double> at) override;
    void waitForOutcome() override;
    void wakeWaiter() override;

    // libpulse's callbacks, mainloop lock held.
    void onContextState();
    void onStreamState();
    void onWrite(std::size_t bytes);
    void onChangesQueued();
    void onTiming(bool ok);
    // Asks the server for its read position, for the rewrite that follows in onTiming.
    void requestRewrite();
    void cancelRewrite();
    // Devices: the stream is made once the sinks are known; moved where it belongs after every
    // change; the list handed to the devices handler when it changed.
    void connectStream();
    void onDevicesChanged();
    void moveWhereWanted();
    void onMoved();
    OutputDevices devicesNow() const;
    void publishDevices();

    static void contextStateThunk(pa_context* c, void* self);
    static void streamStateThunk(pa_stream* s, void* self);
    static void writeThunk(pa_stream* s, std::size_t bytes, void* self);
    static void sinkInfoThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void timingThunk(pa_stream* s, int success, void* self);
    static void movedThunk(pa_stream* s, void* self);
    static void moveDoneThunk(pa_context* c, int success, void* self);
    static void deviceFormatThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);

    const std::string clientName_;
    LogSink* const log_;
    MonotonicClock clock_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    std::atomic<bool> loopRunning_{false}; // read by resume on any thread

    AudioRenderSource* source_ = nullptr;

    // Set by changesQueued (any thread); cleared by the mainloop when it takes the wake-up.
    EventFd changesFd_;
    std::atomic<bool> changesSignalled_{false};

    // Guarded by the mainloop lock.
    ReconnectingStream machine_;
    std::optional<QueueWriter> writer_; // from attach
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* wakeUp_ = nullptr;     // the machine's one wake-up, while asked for
    pa_io_event* changesEvent_ = nullptr; // changesFd_ in the mainloop, from the first start
    pa_operation* timing_ = nullptr;      // the timing request of a rewrite under way
    std::uint64_t writtenFrames_ = 0;     // the stream's write index, in frames
    bool corked_ = true;
    int deviceRate_ = 0;
    int deviceChannels_ = 0;
    PulseDeviceList devices_;
    std::string target_;             // the chosen sink's name; "" for the default
    pa_operation* move_ = nullptr;   // the move request under way
    DevicesHandler devicesHandler_;  // from watchDevices
    OutputDevices publishedDevices_; // what the handler heard last

    // Written on the mainloop thread, read there by the machine's checks.
    std::atomic<std::uint64_t> renderCalls_{0};
};

} // namespace kivo
