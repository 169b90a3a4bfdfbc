#pragma once

#include "core/model/OutputDevice.h"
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
// interleaved samples to overwrite. Changes the control side queued (a sound to start, a stop)
// are taken up at the start of a render call.
//
// An output whose server queues frames ahead of what it plays, and lets the client overwrite
// those it has not read yet (libpulse), places a new sound just ahead of the server's read
// position instead of behind its queue: it renders the frames it already handed over again,
// with the change, and overwrites them. For that it calls keepHistory once, from attach; the
// other calls below come from its render thread, under the same rules as render.
class AudioRenderSource {
public:
    virtual void render(float* out, std::size_t frames) noexcept = 0;
    // From now on keep the means to go back up to `frames` frames. Before the first render.
    virtual void keepHistory(std::size_t frames) = 0;
    // As render, but queued changes stay queued (they wait for the next render after a rewind):
    // for frames that go behind the server's queue, where a change would be heard late.
    virtual void renderHolding(float* out, std::size_t frames) noexcept = 0;
    // True while changes wait to be taken up.
    virtual bool hasQueuedChanges() const noexcept = 0;
    // Moves the render position back by at most `frames` frames, to the nearest point the
    // history holds, and returns how far it went (0 when it cannot go back). The next render
    // renders those frames again, exactly as a render from that point with the queued changes
    // taken up there would: what was sounding goes on from the same sample, neither cut nor
    // doubled. The history never reaches back past the last change taken up.
    virtual std::size_t rewind(std::size_t frames) noexcept = 0;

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
// real-time thread; the event handler runs on the output's worker thread. setDevice and
// watchDevices may be called from any thread that holds none of the engine owner's locks (the
// main thread); the devices handler runs on the output's worker thread, under the same rule as
// the event handler.
//
// States: closed --start ok--> running --pause--> paused --start, or resume where the stream is
// still open--> running;
// start failing or a device loss while running --> retrying (reopens every 0.5 s on its own
// thread until it succeeds --> running + deviceRestored, or pause/close ends the retrying);
// any --close--> closed.
class AudioOutput {
public:
    using EventHandler = std::function<void(AudioOutputEvent)>;
    using DevicesHandler = std::function<void(const OutputDevices&)>;
    virtual ~AudioOutput() = default;

    // Sets the source and the event handler; called once, before the first start. Both must
    // outlive the output or the next close().
    virtual void attach(AudioRenderSource& source, EventHandler handler) = 0;
    // Opens the stream if needed and starts pulling. Fails, saying why, when no stream could be
    // opened; the output then retries in the background (deviceRestored tells when it
    // succeeded). While such a retry runs, start fails at once.
    virtual Result<void> start() = 0;
    // The control side queued a change for the render thread (a sound to start, a stop). An
    // output that can place it ahead of the frames it already handed over (see
    // AudioRenderSource) starts doing so now, on its own thread; the others need not act, as
    // their next render takes it up. Called from any control thread, with the engine owner's
    // lock held: it waits for nobody and takes no lock (at most one eventfd write).
    virtual void changesQueued() noexcept {}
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

    // Where the stream plays: the sink of this stable name (OutputDevice::name), or the system
    // default for "" — then also after the default changes. While a named sink is not there
    // the stream plays on the default, and it moves back when the sink appears again; the
    // output does that by itself, on its worker thread, from the server's events (no polling).
    // The stream moves without a reopen where the server allows. An output that cannot choose
    // its device (SDL) plays on the default whatever is asked.
    // By value: the outputs that choose a device keep it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void setDevice(std::string /*name*/) {}
    // From now on `handler` hears the server's devices: once as soon as they are known (at
    // once, when they already are), then after every change — a sink added, removed or
    // changed, another default, the stream moved — and with `known` false when the server went
    // away. An empty handler stops the calls; none is running or will run once this returns.
    // An output that lists no devices never calls it.
    // By value: the outputs that list devices keep it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void watchDevices(DevicesHandler /*handler*/) {}
};

} // namespace kivo
