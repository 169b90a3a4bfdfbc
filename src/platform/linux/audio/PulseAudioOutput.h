#pragma once

#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"

#include <atomic>
#include <cstdint>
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
// The attached source renders in the write callback on libpulse's mainloop thread; device
// events and the 0.5 s reopen retries run there too (with the mainloop lock held).
//
// Stream states (phase_):
//   closed  --start--> opening --stream ready--> open (corked unless wanted running)
//   opening --server refused/vanished, or no answer in 2 s--> failed (retry in 0.5 s if
//           wanted running)
//   open    --server vanished or our sink went away--> failed (deviceLost; retry in 0.5 s
//           if wanted running). The server reports these itself within milliseconds, so there
//           is no callback watchdog here: a pulse server may legitimately leave a stream
//           unserved for a while (a null sink finishing a long idle block, a sink resuming
//           from suspend), and treating that as a loss would reconnect in a loop.
//   failed  --retry--> opening --ready--> open (deviceRestored)
//   any     --close--> closed
class PulseAudioOutput final : public AudioOutput {
public:
    explicit PulseAudioOutput(LogSink& log, int periodFrames = 128,
                              std::string clientName = "Kivo");
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    void attach(AudioRenderSource& source, EventHandler handler) override;
    bool start(std::string& error) override;
    bool resume() override;
    void pause() override;
    void close() override;
    bool isRunning() const override;
    AudioStreamFormat format() const override;

    // Render calls so far (write requests served); lets a caller see the stream is alive.
    std::uint64_t renderCalls() const { return renderCalls_.load(std::memory_order_relaxed); }

private:
    enum class Phase { closed, opening, open, failed };

    // All below run with the mainloop lock held.
    void beginOpen();
    void disposeConnection();
    void onContextState();
    void onStreamState();
    void finishOpen(); // the stream is ready and the device's format read
    void onWrite(std::size_t bytes);
    void onConnectionFailed(const std::string& reason);
    void armRetry();
    void cancelRetry(); // frees the retry timer, if armed; loop lock held
    void onRetryTimer();
    void setCorked(bool corked);
    void notify(AudioOutputEvent event);

    static void contextStateThunk(pa_context* c, void* self);
    static void streamStateThunk(pa_stream* s, void* self);
    static void writeThunk(pa_stream* s, std::size_t bytes, void* self);
    static void sinkInfoThunk(pa_context* c, const pa_sink_info* info, int eol, void* self);

    [[maybe_unused]] LogSink& log_; // for the outage lines this output will report
    const int periodFrames_;
    const std::string clientName_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    std::atomic<bool> loopRunning_{false}; // read by resume on any thread

    AudioRenderSource* source_ = nullptr;
    EventHandler handler_;

    // Guarded by the mainloop lock.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retryTimer_ = nullptr;
    pa_time_event* openTimer_ = nullptr; // fails an open that gets no answer in 2 s
    Phase phase_ = Phase::closed;
    bool wantRunning_ = false;
    bool corked_ = true;
    bool restorePending_ = false; // the caller saw a loss or a failed start: report success
    bool syncOpen_ = false;       // start() is waiting for the current open attempt
    std::string failure_;
    int deviceRate_ = 0;
    int deviceChannels_ = 0;

    // Written on the mainloop thread, read anywhere.
    std::atomic<std::uint64_t> renderCalls_{0};
};

} // namespace kivo
