#pragma once

#include "core/ports/AudioOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kivo {

// An output on SDL2 audio: float32 mono 48 kHz asked, SDL converting to the device; driver
// hint "pipewire,pulseaudio"; a 128-frame period, 256 if the device refuses 128. Pausing an
// SDL device keeps the stream running on silence, so pause closes the device and start opens it
// again: cheap while paused, but the first sound after a pause pays for the reopen. The system
// output prefers a libpulse stream where a pulse server answers (see SystemAudioOutput.h).
//
// Threads: attach/start/pause/close/isRunning/format from one control thread at a time. SDL's
// audio thread runs the render callback. A watchdog thread of ours ("kivo.SdlWatch"), asleep
// while paused, checks every 100 ms that the device is alive (and, on SDL's pipewire driver,
// which reports no removal, that it called back within 200 ms), reports a loss and reopens
// every 0.5 s until it works (then reports deviceRestored).
//
// States: closed --start ok--> running --pause--> paused (device closed) --start--> running;
// start fails, or loss while running --> retrying --reopened--> running; any --close--> closed.
class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(int periodFrames = 128);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void attach(AudioRenderSource& source, EventHandler handler) override;
    Result<void> start() override;
    // Always false: a paused SDL device is closed, and only start reopens it.
    bool resume() override { return false; }
    void pause() override;
    void close() override;
    bool isRunning() const override;
    AudioStreamFormat format() const override;

    // True when SDL finds an audio driver and a default output device (opens and closes it).
    bool probe();
    // The SDL driver in use ("pipewire", "pulseaudio", ...), empty before the first open.
    std::string driverName() const;

private:
    enum class State { closed, running, paused, retrying };

    Result<void> openDevice(); // lock_ held
    void closeDevice();        // lock_ held
    void watch();              // the watchdog thread
    static void callback(void* self, std::uint8_t* stream, int bytes);

    const int periodFrames_;
    AudioRenderSource* source_ = nullptr;
    EventHandler handler_;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    State state_ = State::closed;
    std::uint32_t device_ = 0;
    int obtainedPeriod_ = 0;
    bool sdlReady_ = false;
    bool silentDriver_ = false; // the driver reports no removal: a 200 ms stall counts as one
    bool quit_ = false;
    std::thread watchdog_;

    std::atomic<std::uint64_t> callbacks_{0};
};

} // namespace kivo
