#pragma once

#include "core/util/Result.h"

#include <cstddef>
#include <functional>
#include <string>

namespace kivo {

// Every frame that crosses this port is two 32-bit float samples at this rate, left then right
// (interleaved stereo). The output converts to whatever the device runs at.
inline constexpr int kEngineSampleRate = 48000;
inline constexpr int kEngineChannels = 2;

struct AudioStreamFormat {
    int sampleRate = kEngineSampleRate; // rate of the frames pulled through the port
    int channels = kEngineChannels;     // channels of the frames pulled through the port
    int periodFrames = 128;             // frames per render call the output asks for (nominal)
    int deviceSampleRate = 0;           // the device's own rate, 0 when unknown or no device
    int deviceChannels = 0;             // the device's own channel count, 0 when no device
};

// What an output pulls frames from. `render` runs on the output's real-time thread and must
// take no lock, allocate nothing, log nothing and make no system call. `frames` may be any
// count (usually the period); `out` holds exactly `frames` frames of kEngineChannels
// interleaved samples to overwrite.
class AudioRenderSource {
public:
    virtual void render(float* out, std::size_t frames) noexcept = 0;

protected:
    ~AudioRenderSource() = default;
};

// What an output reports about its device, from its own worker thread (never from the render
// thread). The handler must not call back into the output, nor wait for a thread that does:
// it posts the work elsewhere (the player posts its restart to the main queue).
enum class AudioOutputEvent {
    deviceLost,     // the device or sound server vanished, or callbacks stopped for ~200 ms
    deviceRestored, // after a loss: reopened by the output's own retry and pulling again
};

inline const char* toString(AudioOutputEvent event) {
    switch (event) {
    case AudioOutputEvent::deviceLost:
        return "deviceLost";
    case AudioOutputEvent::deviceRestored:
        return "deviceRestored";
    }
    return "unknown";
}

// A pull-model output stream. Threads: attach/start/pause/close/isRunning/format are called by
// one control thread at a time (the engine's owner serialises them); `resume` may also be called
// from any other thread meanwhile; `render` of the attached source runs on the output's
// real-time thread; the event handler runs on the output's worker thread.
//
// States: closed --start ok--> running --pause--> paused --start, or resume where the stream is
// still open--> running;
// start failing or a device loss while running --> retrying (reopens every 0.5 s on its own
// thread until it succeeds --> running + deviceRestored, or pause/close ends the retrying);
// any --close--> closed.
class AudioOutput {
public:
    using EventHandler = std::function<void(AudioOutputEvent)>;
    virtual ~AudioOutput() = default;

    // Sets the source and the event handler; called once, before the first start. Both must
    // outlive the output or the next close().
    virtual void attach(AudioRenderSource& source, EventHandler handler) = 0;
    // Opens the stream if needed and starts pulling. Fails, saying why, when no stream could be
    // opened; the output then retries in the background (deviceRestored tells when it
    // succeeded). While such a retry runs, start fails at once.
    virtual Result<void> start() = 0;
    // Resumes a paused stream that is still open with one message that waits for nobody
    // (uncork, activate) and returns true. Returns false at once, changing nothing, whenever
    // more is needed (never started, closed, lost, retrying, or an output whose pause closed
    // its device): the caller then asks for a start on a thread that may wait.
    virtual bool resume() = 0;
    // Stops pulling and releases the stream's cost: a paused output uses no CPU. The next
    // start must deliver its first frames as soon as a running output would, give or take one
    // period. A render call may still complete after pause returns.
    virtual void pause() = 0;
    // Releases everything. After close returns no render call is running or will run.
    virtual void close() = 0;
    // True while the output pulls frames (started and not paused, lost or closed).
    virtual bool isRunning() const = 0;
    virtual AudioStreamFormat format() const = 0;
};

} // namespace kivo
