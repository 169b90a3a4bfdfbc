#pragma once

// The write path of an output whose sound server keeps a queue of frames ahead of what it
// plays and lets the client overwrite the part it has not read yet (libpulse's playback
// stream). Frames the server asks for go behind the queue, rendered without taking up the
// control side's queued changes; a change (a new sound) is placed instead just ahead of the
// server's read position: the engine goes back over the frames queued past that point,
// renders them again with the change, and they overwrite the queued ones. What was already
// sounding goes on from the same sample, so the overwrite is exact, and the sound no longer
// waits behind the queue: the queue may be long (few wake-ups) without adding latency.
//
// It knows no sound server: it writes through QueueSink, so the unit suite runs it against a
// model of a server's queue and read position. Threads: the output's render thread only (the
// libpulse mainloop, lock held).

#include "core/ports/AudioOutput.h"

#include <cstddef>
#include <cstdint>

namespace kivo {

// The server's queue for one stream, as the writer sees it.
class QueueSink {
public:
    // Room for at most `frames` frames (kEngineChannels floats each), owned by the sink until
    // the next commit; `frames` is set to what it gives (fewer, or 0 with null: none now).
    virtual float* beginWrite(std::size_t& frames) = 0;
    // Hands over the `frames` frames written at beginWrite's room, starting `back` frames before
    // the point where the previous write ended (0: right behind it; more: over that many queued
    // frames). The next write goes on where this one ends; queued frames past it stay queued
    // until written over.
    virtual void commitWrite(std::size_t frames, std::size_t back) = 0;

protected:
    ~QueueSink() = default;
};

class QueueWriter {
public:
    // The source must outlive the writer. It is asked to keep a history of `historyFrames`.
    QueueWriter(AudioRenderSource& source, std::size_t historyFrames);

    // The server asked for `frames` more: appended behind the queue, changes left queued.
    void append(QueueSink& sink, std::size_t frames);
    // A change waits: `overwritable` frames of the queue lie past the first frame that may
    // still be replaced (the server's read position plus a safety margin). The source goes
    // back over as many of them as its history allows, and renders them again, with the change,
    // and `more` frames after them (what the server asked for meanwhile), in place of the
    // queued ones. Returns how many queued frames were replaced (0: the change is taken up at
    // the end of the queue, as a plain render would).
    std::size_t rewrite(QueueSink& sink, std::size_t overwritable, std::size_t more);
    // A new stream: nothing queued, so the first frames take up any change at once.
    void render(QueueSink& sink, std::size_t frames);

private:
    enum class Mode { holding, takingChanges };
    void write(QueueSink& sink, std::size_t frames, std::size_t back, Mode mode);

    AudioRenderSource& source_;
};

} // namespace kivo
