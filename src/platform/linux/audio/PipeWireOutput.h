#pragma once

#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"

#include <atomic>
#include <cstdint>
#include <string>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_source;

namespace kivo {

// An output on a native PipeWire stream (float32 mono 48 kHz, node latency one period).
// Pausing deactivates the stream: it stays connected and linked, PipeWire stops calling it, our
// threads sleep. Resuming reactivates it, so the first sound after a pause needs no reconnect
// (a reopen through SDL costs PipeWire 20-30 ms, and PipeWire's pulse server adds ~15 ms to
// every sound).
//
// Threads: attach/start/pause/close/isRunning/format from one control thread at a time, resume
// from any thread; they take the thread-loop lock briefly and wait only while start opens a
// stream (resume never opens: it reactivates an open stream or returns false). The source
// renders in the stream's process callback on PipeWire's real-time data thread. Stream and core
// events, the 100 ms watchdog and the 0.5 s reopen retries run on the thread loop's thread,
// which also calls the event handler (with the loop lock held).
//
// States (phase_):
//   closed  --start--> opening --stream paused/streaming--> open (active unless paused)
//   opening --connect refused, error, or no answer in 2 s--> failed (retry in 0.5 s if wanted)
//   open    --core connection lost, stream error, or no process call for 200 ms while
//             active--> failed (deviceLost; retry in 0.5 s if wanted running)
//   failed  --retry--> opening --ok--> open (deviceRestored)
//   any     --close--> closed
class PipeWireOutput final : public AudioOutput {
public:
    explicit PipeWireOutput(LogSink& log, int periodFrames = 128, std::string clientName = "Kivo");
    ~PipeWireOutput() override;
    PipeWireOutput(const PipeWireOutput&) = delete;
    PipeWireOutput& operator=(const PipeWireOutput&) = delete;

    void attach(AudioRenderSource& source, EventHandler handler) override;
    bool start(std::string& error) override;
    bool resume() override;
    void pause() override;
    void close() override;
    bool isRunning() const override;
    AudioStreamFormat format() const override;

    // True when a PipeWire daemon accepts a connection (connects and disconnects at once).
    static bool serverAnswers();

    struct Hooks; // the C callbacks, defined with the implementation

private:
    enum class Phase { closed, opening, open, failed };
    friend struct Hooks;

    // Thread-loop lock held for all of these.
    void beginOpen();
    void disposeConnection();
    void onStreamState(int state, const char* error);
    void onCoreError(std::uint32_t id, int res, const char* message);
    void onProcess(); // data thread, no loop lock
    void onConnectionFailed(const std::string& reason);
    void armRetry();
    void disarmRetry();
    void onRetryTimer();
    void armWatchdog(bool on);
    void onWatchdogTimer();
    void setActive(bool active);
    void notify(AudioOutputEvent event);

    [[maybe_unused]] LogSink& log_; // for the outage lines this output will report
    const int periodFrames_;
    const std::string clientName_;
    pw_thread_loop* loop_ = nullptr;
    std::atomic<bool> loopRunning_{false}; // read by resume on any thread

    AudioRenderSource* source_ = nullptr;
    EventHandler handler_;

    // Guarded by the thread-loop lock.
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    void* coreListener_ = nullptr;   // spa_hook, allocated with the connection
    void* streamListener_ = nullptr; // spa_hook
    spa_source* retryTimer_ = nullptr;
    spa_source* watchdogTimer_ = nullptr;
    Phase phase_ = Phase::closed;
    bool wantRunning_ = false;
    bool active_ = false;
    bool syncOpen_ = false;
    bool restorePending_ = false; // the caller saw a loss or a failed start: report success
    bool retrying_ = false;       // a retry is armed or in flight: start() refuses at once
    std::string failure_;
    std::uint64_t callsAtLastCheck_ = 0;
    int quietChecks_ = 0;

    std::atomic<std::uint64_t> processCalls_{0};
};

} // namespace kivo
