#pragma once

#include "core/audio/engine/AudioBuffer.h"
#include "core/audio/engine/PanLaw.h"
#include "core/model/Placement.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kivo {

class AudioEngine;
class MixerNode;

// One voice: a queue of buffers played back to back, a looping mode, a volume. Created by
// AudioEngine, which owns it.
//
// Threads: every operation below is for the control side, which is one thread at a time (the
// owner serialises callers with its own lock). Requests reach the render thread as commands
// through the engine's ring and take effect at the start of the next render block. isPlaying
// and queuedBuffers answer without touching the render thread: isPlaying is control-side state,
// queuedBuffers subtracts the render thread's published completions. The render thread publishes
// in `finishedThrough_` the sequence number up to which every buffer handed over has left its
// queue (finished, stopped or refused), in order; the engine's RenderMark reads it to tell when
// a buffer can no longer be reached.
class PlayerNode {
public:
    // Most buffers one node holds at a time (queued or sounding); more are refused.
    static constexpr std::size_t kMaxQueued = 32;

    // Starts the node's timeline: queued buffers sound, later ones follow back to back. With
    // nothing queued it renders silence. Calling it while playing changes nothing.
    void play();
    // Stops at once and discards every queued buffer, looping or not.
    void stop();
    // True between play() and stop() (also while nothing is queued), as on a tape deck.
    bool isPlaying() const { return playing_; }

    // Appends `buffer` behind the queued ones; nothing sounding is interrupted. With `loops`,
    // the buffer repeats seamlessly until stop() (buffers queued behind it never start).
    // Without a placement the buffer sounds at full level on both channels (the mono mix);
    // with one it is panned by constantPowerPan, moving from `from` to `to` over its length.
    // `rate` is the playback speed: 1 plays the buffer as it is; 1.02 plays it 2 % faster, so
    // higher and shorter (varispeed), read between its samples by linear interpolation. Held
    // to kMinRate ... kMaxRate; a rate that is no number plays at 1.
    // Returns false, counted and logged by the engine, when the node already holds kMaxQueued
    // buffers or the engine's command ring is full.
    bool scheduleBuffer(const AudioBuffer& buffer, bool loops = false,
                        std::optional<Placement> placement = std::nullopt, float rate = 1.0F);
    static constexpr float kMinRate = 0.25F;
    static constexpr float kMaxRate = 4.0F;
    // Buffers scheduled and not yet finished or discarded (a looping one counts until stop).
    std::size_t queuedBuffers() const;

    // Linear gain of this node; nominally 0 ... 1, stored as given. Takes effect at the next
    // render block, also on a buffer already sounding (for an output that rewrites its queue,
    // from where the rewrite begins, as a command would).
    void setVolume(float volume);
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    int index() const { return index_; }
    MixerNode& destination() const { return destination_; }

    PlayerNode(const PlayerNode&) = delete;
    PlayerNode& operator=(const PlayerNode&) = delete;

private:
    friend class AudioEngine;
    PlayerNode(AudioEngine& engine, int index, MixerNode& destination)
        : engine_(engine), index_(index), destination_(destination) {}

    // Render thread.
    void renderPlay() { renderPlaying_ = true; }
    void renderStop();
    void renderSchedule(const AudioBuffer* buffer, bool loops, std::uint64_t sequence, bool placed,
                        Placement placement, float rate);
    bool renderActive() const { return renderPlaying_ && count_ > 0; }
    // Adds this block's samples times the node volume, and each buffer's pan gains, into the
    // two channels. `scratch` (kBlockFrames floats, the engine's) holds a block read at a rate
    // other than 1.
    void renderAdd(float* left, float* right, std::size_t frames, float* scratch);
    // Told to the control side at once, or by the engine once no rewind can bring it back.
    void finish(std::uint64_t sequence);
    // The sounding entry is done: finishes its sequence, or, when it was the last one, every
    // sequence received (refused ones queued behind nothing are done too).
    void finishHead();

    AudioEngine& engine_;
    const int index_;
    MixerNode& destination_;
    std::atomic<float> volume_{1.0F};

    // Control side only.
    bool playing_ = false;
    std::uint64_t scheduled_ = 0;        // sequence number of the last buffer handed over
    std::uint64_t discardedThrough_ = 0; // every buffer up to this one was discarded by stop
    // Every buffer up to this one was voided by the engine's last reset (stop, discardQueued):
    // their commands may never reach the render thread, which then cannot publish them.
    std::uint64_t resetThrough_ = 0;

    // Written by the render thread, read by the control side: every buffer with a sequence
    // number up to this one has finished or was discarded.
    std::atomic<std::uint64_t> finishedThrough_{0};

    // Render thread only.
    struct Entry {
        const AudioBuffer* buffer;
        std::uint64_t sequence;
        bool loops;
        bool moving; // the pan changes over the buffer's length
        Placement placement;
        PanGains gains;     // unity for an unplaced buffer; the fixed gains of a still one
        float rate;         // 1: read sample for sample
        std::size_t frames; // frames it sounds for at its rate: the buffer's at rate 1
    };
    std::array<Entry, kMaxQueued> queue_{};
    std::size_t head_ = 0;  // index of the sounding entry in queue_
    std::size_t count_ = 0; // entries queued, the sounding one included
    // Next frame of the sounding entry, counted in frames played (at its rate), so a rewind
    // restores a varispeed voice exactly too.
    std::size_t position_ = 0;
    bool renderPlaying_ = false;
    std::uint64_t renderFinished_ = 0; // the last sequence finished, as this render knows it
    std::uint64_t published_ = 0;      // the last value stored to finishedThrough_
    std::uint64_t received_ = 0;       // the last sequence a schedule command brought
};

} // namespace kivo
