#pragma once

#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"
#include "platform/linux/audio/PipeWireDeviceList.h"
#include "platform/linux/audio/ReconnectingStream.h"
#include "platform/linux/system/MonotonicClock.h"

#include <atomic>
#include <cstdint>
#include <optional>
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
// renders in the stream's process callback on PipeWire's real-time data thread (renamed
// "kivo-audio-rt" when each connection begins). Stream and core events, the 2 s open timeout,
// the 100 ms watchdog and the 0.5 s reopen retries run on the thread loop's thread
// ("kivo-audio"), which also calls the event handler (with the loop lock held).
//
// When the stream opens, counts as lost and is reopened is ReconnectingStream's (see its state
// diagram); this class opens, activates and frees PipeWire's context, core and stream for it.
// Its watchdog is on: an active stream that PipeWire stops calling for 200 ms counts as lost.
//
// A start that finds the connection's data thread not yet raised (found by its name in
// /proc/self/task) asks RealtimeKit for it, on the control thread and without the loop lock (it
// may wait for the system bus), and logs the outcome in one line. A reconnection by the retry
// gets its raise at the restart that follows.
//
// Devices (PipeWireDeviceList): the connection's registry keeps the sinks, the default and the
// links known. The stream asks for the chosen sink (target.object) when it connects; without
// a choice it names none, so the session manager puts it on the default and moves it when the
// default changes. Whenever the sinks, the default or the choice change and the stream is not
// linked where it belongs (core/model/OutputDevice.h, wantedDevice), it is connected again
// with that sink as its target: the same context and data thread, a new node, a gap of a few
// milliseconds, no reopen of the connection (the watchdog counts the move as rendering). A
// move that did not land is not repeated until the stream was where it belonged once more or
// the choice changed, so a session manager that links elsewhere cannot start a loop.
class PipeWireOutput final : public AudioOutput, private StreamConnection {
public:
    // `log`, when given, gets the line on each data thread's priority (RealtimeKit).
    explicit PipeWireOutput(int periodFrames = 128, std::string clientName = "Kivo",
                            LogSink* log = nullptr);
    ~PipeWireOutput() override;
    PipeWireOutput(const PipeWireOutput&) = delete;
    PipeWireOutput& operator=(const PipeWireOutput&) = delete;

    void attach(AudioRenderSource& source, EventHandler handler) override;
    Result<void> start() override;
    bool resume() override;
    void pause() override;
    void close() override;
    bool isRunning() const override;
    AudioStreamFormat format() const override;
    void setDevice(std::string name) override;
    void watchDevices(DevicesHandler handler) override;

    // True when a PipeWire daemon accepts a connection (connects and disconnects at once).
    static bool serverAnswers();

    struct Hooks; // the C callbacks, defined with the implementation

private:
    friend struct Hooks;

    // StreamConnection, called by machine_ with the thread-loop lock held.
    void open() override;
    void abandon() override;
    void dispose() override;
    void setFlowing(bool flowing) override;
    std::uint64_t renderCalls() const override;
    void scheduleWakeUp(std::optional<double> at) override;
    void waitForOutcome() override;
    void wakeWaiter() override;

    // PipeWire's callbacks: thread-loop lock held, except onProcess (data thread, no lock).
    void onStreamState(int state, const char* error);
    void onCoreError(std::uint32_t id, int res, const char* message);
    void onProcess();
    // Connects stream_ (made, or disconnected for a move) with the engine's format.
    int connectStream();
    void onDevicesChanged();
    void moveWhereWanted();
    OutputDevices devicesNow() const;
    void publishDevices();

    const int periodFrames_;
    const std::string clientName_;
    LogSink* const log_;
    MonotonicClock clock_;
    pw_thread_loop* loop_ = nullptr;
    std::atomic<bool> loopRunning_{false}; // read by resume on any thread

    AudioRenderSource* source_ = nullptr;

    // Guarded by the thread-loop lock.
    ReconnectingStream machine_;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    void* coreListener_ = nullptr;   // spa_hook, allocated with the connection
    void* streamListener_ = nullptr; // spa_hook
    spa_source* wakeUp_ = nullptr;   // the machine's one wake-up
    bool active_ = false;
    PipeWireDeviceList devices_;
    std::string target_;                  // the chosen sink's name; "" for the default
    bool moving_ = false;                 // disconnected for a move, until connected again
    bool disconnecting_ = false;          // inside the move's pw_stream_disconnect
    std::string lastMove_;                // the sink the last move went to, until it got there
    mutable std::uint64_t moveTicks_ = 0; // what renderCalls adds while moving
    DevicesHandler devicesHandler_;       // from watchDevices
    OutputDevices publishedDevices_;      // what the handler heard last

    std::atomic<std::uint64_t> processCalls_{0};
    int raisedThread_ = 0; // the kernel id of the last data thread raised (control thread)
};

} // namespace kivo
