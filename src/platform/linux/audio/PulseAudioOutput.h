#pragma once

#include "core/ports/AudioOutput.h"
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
// (with the mainloop lock held).
//
// When the stream opens, counts as lost and is reopened is ReconnectingStream's (see its state
// diagram); this class opens, corks and frees libpulse's context and stream for it, with no
// render watchdog: the server reports a vanished server or sink itself within milliseconds,
// while it may legitimately leave a stream unserved for a while (a null sink finishing a long
// idle block, a sink resuming from suspend), and treating that as a loss would reconnect in a
// loop. An open completes once the device's format is known.
class PulseAudioOutput final : public AudioOutput, private StreamConnection {
public:
    explicit PulseAudioOutput(int periodFrames = 128, std::string clientName = "Kivo");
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

private:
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

    static void contextStateThunk(pa_context* c, void* self);
    static void streamStateThunk(pa_stream* s, void* self);
    static void writeThunk(pa_stream* s, std::size_t bytes, void* self);
    static void sinkInfoThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);

    const int periodFrames_;
    const std::string clientName_;
    MonotonicClock clock_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    std::atomic<bool> loopRunning_{false}; // read by resume on any thread

    AudioRenderSource* source_ = nullptr;

    // Guarded by the mainloop lock.
    ReconnectingStream machine_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* wakeUp_ = nullptr; // the machine's one wake-up, while asked for
    bool corked_ = true;
    int deviceRate_ = 0;
    int deviceChannels_ = 0;

    // Written on the mainloop thread, read there by the machine's checks.
    std::atomic<std::uint64_t> renderCalls_{0};
};

} // namespace kivo
